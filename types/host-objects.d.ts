// Types only, for the type check of ui/: the objects that ui/js/bridge.js
// builds on `window` inside the host (none of them in an ordinary browser),
// and the host's scripting interface they are built on
// (host/src/shell/page_api.js).

interface ShellWindowHandle {
  label: string | undefined;
  minimize(): Promise<unknown>;
  toggleMaximize(): Promise<unknown>;
  close(): Promise<unknown>;
  isMaximized(): Promise<boolean>;
  outerPosition(): Promise<{ x: number; y: number }>;
  outerSize(): Promise<{ width: number; height: number }>;
  scaleFactor(): Promise<number>;
  show(): Promise<unknown>;
  setFocus(): Promise<unknown>;
}

interface DasompanShell {
  invoke(command: string, args?: object): Promise<any>;
  currentWindow: ShellWindowHandle & { onResized(callback: () => void): Promise<() => void> };
  windows: {
    create(label: string, options: object): Promise<unknown>;
    lookup(label: string): Promise<ShellWindowHandle | null>;
  };
  events: {
    emit(event: string, payload?: unknown): Promise<unknown>;
    emitTo(label: string, event: string, payload?: unknown): Promise<unknown>;
    listen(event: string, callback: (event: { event: string; payload: any }) => void): Promise<() => void>;
    unlisten(id: number): void;
  };
}

/** The theme colours that tool windows follow. */
type ToolTheme = Record<string, string>;

interface BoardWindowApi {
  minimize(): Promise<unknown>;
  toggleMaximize(): Promise<unknown>;
  close(): Promise<unknown>;
  onMaximizeChange(callback: (maximized: boolean) => void): void;
}

interface BoardToolApi {
  open(key: string, theme?: ToolTheme): Promise<void>;
  openUrl(label: string, url: string, title?: string): Promise<void>;
  setTheme(theme: ToolTheme): Promise<unknown>;
  onTheme(callback: (theme: ToolTheme) => void): Promise<() => void>;
}

/** A copy of the settings file put aside by the host. */
interface SettingsCopy {
  path: string;
  name: string;
}

interface BoardSettingsApi {
  /** The settings file's text, or empty / null when there is none. */
  load(): Promise<string | null>;
  /**
   * Replaces the file. Answers null, or, when the file had been changed on
   * disk since the board last read or wrote it, where that file was copied
   * aside before it was replaced.
   */
  save(content: string): Promise<{ changedOnDisk: SettingsCopy } | null>;
  /** Copies the file aside; the copy's path, or null when there is no file. */
  setAside(kind: 'unreadable' | 'replaced'): Promise<string | null>;
  /** The text of a copy put aside, by its file name. */
  loadCopy(name: string): Promise<string>;
}

interface BoardBackupApi {
  save(content: string, defaultFileName: string): Promise<{ success?: boolean; canceled?: boolean; path?: string } | null>;
}

interface Window {
  dasompanShell?: DasompanShell;
  win?: BoardWindowApi;
  tool?: BoardToolApi;
  settings?: BoardSettingsApi;
  backup?: BoardBackupApi;
}
