// Picture files as the board keeps them: read, decoded and shrunk to a
// size the document can carry inline (memo pastes, lunch photos).
// @ts-check

export const MEMO_IMAGE_MAX_PX = 800;
const MEMO_JPEG_QUALITY = 0.8;

export function readFileAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const fail = () => reject(new Error('파일을 읽지 못했습니다'));
    try {
      const reader = new FileReader();
      reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : fail());
      reader.onerror = fail;
      reader.readAsDataURL(file);
    } catch (err) {
      fail();
    }
  });
}

export function decodeImage(url) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('이미지를 열지 못했습니다'));
    img.src = url;
  });
}

// The size of a picture whose longer side is at most `max`: pictures from a
// phone camera are megabytes, and the document keeps them inline. At least
// one pixel a side, or a very thin picture would encode as nothing.
export function fitPhotoSize(width, height, max) {
  if (width <= max && height <= max) return { width, height };
  if (width > height) return { width: max, height: Math.max(1, Math.round(height * max / width)) };
  return { width: Math.max(1, Math.round(width * max / height)), height: max };
}

// JPEG has no transparency: transparent parts of a pasted PNG would turn
// black, so the picture is laid on white first.
function encodeScaledJpeg(img) {
  const width = img.naturalWidth;
  const height = img.naturalHeight;
  if (!(width > 0 && height > 0)) throw new Error('이미지를 열지 못했습니다');
  const size = fitPhotoSize(width, height, MEMO_IMAGE_MAX_PX);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(img, 0, 0, canvas.width, canvas.height);
  let url;
  try {
    url = canvas.toDataURL('image/jpeg', MEMO_JPEG_QUALITY);
  } catch (err) {
    throw new Error('이미지를 열지 못했습니다');
  }
  if (!url.startsWith('data:image/jpeg')) throw new Error('이미지를 열지 못했습니다');
  return url;
}

export async function downscaleImage(file) {
  const url = await readFileAsDataUrl(file);
  const img = await decodeImage(url);
  return encodeScaledJpeg(img);
}

