// Prints the slowest test files of the last `make test`, so that the next
// slow test is seen when it comes, not when the whole run has grown past its
// limit. Reads the JUnit report that CTest writes (one entry per test file;
// the host's unit tests are one entry per case).
//
//   node tools/slowest_tests.js REPORT.xml [COUNT]     (default: 10)
'use strict';

const fs = require('node:fs');

const TESTCASE = /<testcase\b([^>]*)>/g;
const ATTRIBUTE = /(\w+)="([^"]*)"/g;

function unescapeXml(text) {
  return text.replace(/&(lt|gt|quot|apos|amp);/g, (_, name) => ({ lt: '<', gt: '>', quot: '"', apos: "'", amp: '&' })[name]);
}

// [{ name, seconds, status }] of every test case in the report.
function testTimes(xml) {
  return [...xml.matchAll(TESTCASE)].map(([, attributes]) => {
    const fields = Object.fromEntries([...attributes.matchAll(ATTRIBUTE)].map(([, key, value]) => [key, unescapeXml(value)]));
    return { name: fields.name, seconds: Number(fields.time), status: fields.status || '' };
  });
}

function main() {
  const [report, count = '10'] = process.argv.slice(2);
  if (!report) {
    console.error('usage: node tools/slowest_tests.js REPORT.xml [COUNT]');
    process.exit(2);
  }
  if (!fs.existsSync(report)) {
    console.log(`no test report at ${report}: no timings to show`);
    return;
  }
  const slowest = testTimes(fs.readFileSync(report, 'utf8'))
    .filter((entry) => Number.isFinite(entry.seconds))
    .sort((a, b) => b.seconds - a.seconds)
    .slice(0, Number(count));
  console.log(`\nThe ${slowest.length} slowest tests:`);
  for (const { name, seconds, status } of slowest) {
    const mark = status && status !== 'run' ? ` (${status})` : '';
    console.log(`${seconds.toFixed(1).padStart(8)} s  ${name}${mark}`);
  }
}

if (require.main === module) main();

module.exports = { testTimes };
