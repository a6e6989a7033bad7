// @ts-check
// The race's only source of chance. A counter run through a 32-bit mixing
// function: cheap, with no state beyond the seed and a counter, so a race
// replays exactly from its seed.

/** @param {number} value */
function mix32(value) {
  let z = value >>> 0;
  z = Math.imul(z ^ (z >>> 16), 0x85ebca6b);
  z = Math.imul(z ^ (z >>> 13), 0xc2b2ae35);
  return (z ^ (z >>> 16)) >>> 0;
}

/**
 * @typedef {object} SeededRandom
 * @property {() => number} nextUint32 a whole number from 0 to 2^32 − 1
 * @property {() => number} nextFloat a number from 0 (inclusive) to 1 (exclusive)
 * @property {(count: number) => number} nextInt a whole number from 0 to count − 1, every one equally likely
 */

/**
 * @param {number} seed a whole number from 0 to 2^32 − 1
 * @returns {SeededRandom}
 */
export function seededRandom(seed) {
  const base = mix32(seed ^ 0x5bd1e995);
  let counter = 0;
  const nextUint32 = () => {
    counter = (counter + 1) >>> 0;
    return mix32(base + Math.imul(counter, 0x9e3779b9));
  };
  return {
    nextUint32,
    nextFloat: () => nextUint32() / 4294967296,
    nextInt(count) {
      // Rejection sampling: a plain remainder would favour the low values.
      const limit = Math.floor(4294967296 / count) * count;
      for (;;) {
        const value = nextUint32();
        if (value < limit) return value % count;
      }
    },
  };
}

/** A fresh seed from the browser's cryptographic generator. */
export function drawSeed() {
  const words = new Uint32Array(1);
  crypto.getRandomValues(words);
  return words[0];
}
