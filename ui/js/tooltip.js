// Tooltips: the text of an element's data-tooltip, shown above it (below
// when there is no room) while the pointer is on it.
// @ts-check

import { $ } from './dom.js';

const TOOLTIP_GAP_PX = 7;
const TOOLTIP_TOP_MIN_PX = 10;
const TOOLTIP_EDGE_PX = 8;
const TOOLTIP_FADE_MS = 120;
let tooltipEl = null;
let tooltipTextEl = null;
let activeTooltipTarget = null;

export function initTooltipSystem() {
  const tooltip = $('app-tooltip');
  if (!tooltip) return;
  const text = tooltip.querySelector('.app-tooltip-text') || buildTooltipParts(tooltip);
  if (!text) return;
  tooltipEl = tooltip;
  tooltipTextEl = text;
  tooltip.hidden = true;
  // On the window and in the capture phase, so that no handler of the page
  // that stops an event can keep a tooltip from hiding.
  window.addEventListener('pointerover', onTooltipPointerOver, true);
  window.addEventListener('pointerout', onTooltipPointerOut, true);
  window.addEventListener('pointerdown', hideTooltip, true);
}

function buildTooltipParts(tooltip) {
  const text = document.createElement('div');
  text.className = 'app-tooltip-text';
  const arrow = document.createElement('div');
  arrow.className = 'app-tooltip-arrow';
  tooltip.replaceChildren(text, arrow);
  return text;
}

/** @returns {HTMLElement | null} */
function tooltipOwner(node) {
  return node instanceof Element ? node.closest('[data-tooltip]') : null;
}

function onTooltipPointerOver(event) {
  const target = tooltipOwner(event.target);
  // Moving between an element and its own children must not restart the
  // tooltip's entry.
  if (!target || target === activeTooltipTarget) return;
  const text = target.dataset.tooltip;
  if (text) showTooltip(target, text);
}

function onTooltipPointerOut(event) {
  const target = tooltipOwner(event.target);
  if (!target || target !== activeTooltipTarget) return;
  if (tooltipOwner(event.relatedTarget) === target) return;
  hideTooltip();
}

function showTooltip(target, text) {
  if (!tooltipEl) return;
  activeTooltipTarget = target;
  tooltipTextEl.textContent = String(text);
  tooltipEl.hidden = false;
  tooltipEl.classList.remove('is-visible', 'placement-bottom');
  // Measured at the origin so that the last position cannot squeeze its
  // width; offset sizes ignore the smaller out-of-view scale.
  tooltipEl.style.left = '0px';
  tooltipEl.style.top = '0px';
  const width = tooltipEl.offsetWidth;
  const height = tooltipEl.offsetHeight;
  const box = target.getBoundingClientRect();

  let top = box.top - height - TOOLTIP_GAP_PX;
  if (top < TOOLTIP_TOP_MIN_PX) {
    top = box.bottom + TOOLTIP_GAP_PX;
    tooltipEl.classList.add('placement-bottom');
  }
  const centred = box.left + box.width / 2 - width / 2;
  const rightmost = window.innerWidth - TOOLTIP_EDGE_PX - width;
  const left = Math.max(TOOLTIP_EDGE_PX, Math.min(centred, rightmost));
  tooltipEl.style.left = left + 'px';
  tooltipEl.style.top = top + 'px';

  // One frame in the out-of-view style first, so the entry is animated.
  requestAnimationFrame(() => {
    if (activeTooltipTarget === target) tooltipEl.classList.add('is-visible');
  });
}

function hideTooltip() {
  if (!tooltipEl) return;
  tooltipEl.classList.remove('is-visible');
  activeTooltipTarget = null;
  setTimeout(() => {
    if (!activeTooltipTarget) tooltipEl.hidden = true;
  }, TOOLTIP_FADE_MS);
}
