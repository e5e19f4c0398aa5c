// The views' times. The test runs with TZ=America/New_York.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {clockText, dateTimeText, nanosecondsOf, startText} from './time_text.js';

test("a show's start in the time zone or in UTC, and none", () => {
  const cases = [
    [1110794400, false, '2005-03-14 05:00'],
    [1110794400, true, '2005-03-14 10:00Z'],
    [1110794459.9, true, '2005-03-14 10:00Z'],
    [0, false, '1969-12-31 19:00'],
    [-1, true, '1969-12-31 23:59Z'],
    [1120190400, false, '2005-07-01 00:00'],
    [null, true, ''],
    [Number.NaN, false, ''],
    [1e300, true, ''],
  ];
  for (const [seconds, utc, text] of cases) {
    assert.equal(startText(/** @type {number | null} */ (seconds), /** @type {boolean} */ (utc)), text, `${seconds}`);
  }
});

test('nanoseconds as H:MM:SS.mmm, cut to the millisecond', () => {
  const cases = [
    [0n, '0:00:00.000'],
    [304_960_000_000n, '0:05:04.960'],
    [184_440_000_000n, '0:03:04.440'],
    [3_723_500_000_000n, '1:02:03.500'],
    [59_999_999_999n, '0:00:59.999'],
    [999_999n, '0:00:00.000'],
    [1_000_000n, '0:00:00.001'],
    [36_000_000_000_000n, '10:00:00.000'],
    [-1_250_000_000n, '-0:00:01.250'],
    [-304_960_000_000n, '-0:05:04.960'],
    [-999_999n, '-0:00:00.000'],
    [9_223_372_036_854_775_807n, '2562047:47:16.854'],
    [-9_223_372_036_854_775_808n, '-2562047:47:16.854'],
  ];
  for (const [nanoseconds, text] of cases) {
    assert.equal(clockText(/** @type {bigint} */ (nanoseconds)), text, `${nanoseconds}`);
  }
});

test('seconds as commercial --list prints them, read as exact nanoseconds', () => {
  const cases = [
    ['0', 0n],
    ['304.96', 304_960_000_000n],
    ['184.44', 184_440_000_000n],
    ['0.000000001', 1n],
    ['-1.25', -1_250_000_000n],
    ['9223372036.854775807', 9_223_372_036_854_775_807n],
    ['-9223372036.854775808', -9_223_372_036_854_775_808n],
  ];
  for (const [text, nanoseconds] of cases) assert.equal(nanosecondsOf(/** @type {string} */ (text)), nanoseconds, text);
  assert.equal(clockText(nanosecondsOf('304.96')), '0:05:04.960');
  assert.equal(clockText(nanosecondsOf('184.44')), '0:03:04.440');
  for (const text of ['', '1.', '.5', '1.0000000001', '1e3', ' 1', '--1', 'x']) {
    assert.throws(() => nanosecondsOf(text), RangeError, text);
  }
});

test("a record's time to the second, in the time zone or in UTC", () => {
  const cases = [
    [1110823200, false, '2005-03-14 13:00:00'],
    [1110823259, true, '2005-03-14 18:00:59Z'],
    [0, false, '1969-12-31 19:00:00'],
    [Number.NaN, true, ''],
  ];
  for (const [seconds, utc, text] of cases)
    assert.equal(dateTimeText(Number(seconds), Boolean(utc)), text, `${seconds}`);
});
