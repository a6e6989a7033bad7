// The chance of the draw: every pick comes from the system's cryptographic
// generator, and a pick among n is exactly uniform (no remainder bias).
// @ts-check

const RANGE = 0x100000000;

/** @returns {number} a uniform 32-bit integer */
function randomUint32() {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0];
}

/**
 * A uniform integer from 0 to n − 1. Draws that fall into the incomplete
 * last block of the 32-bit range are thrown away and drawn again, so that no
 * value is favoured.
 * @param {number} n  1 to 2^32
 */
export function randomIndex(n) {
  if (!Number.isInteger(n) || n < 1 || n > RANGE) throw new RangeError('randomIndex: ' + n);
  const limit = RANGE - (RANGE % n);
  for (;;) {
    const value = randomUint32();
    if (value < limit) return value % n;
  }
}

/** A uniform number in [0, 1) with 53 random bits. */
export function randomUnit() {
  const words = new Uint32Array(2);
  crypto.getRandomValues(words);
  return ((words[0] >>> 5) * 67108864 + (words[1] >>> 6)) / 9007199254740992;
}
