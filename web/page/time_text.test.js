// The views' times. The test runs with TZ=America/New_York.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {clockText, startText} from './time_text.js';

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

test('seconds as H:MM:SS.mmm', () => {
  const cases = [
    [0, '0:00:00.000'],
    [3723.5, '1:02:03.500'],
    [59.9999, '0:00:59.999'],
    [-1.25, '-0:00:01.250'],
    [36000, '10:00:00.000'],
    [0.001, '0:00:00.001'],
  ];
  for (const [seconds, text] of cases) assert.equal(clockText(/** @type {number} */ (seconds)), text, `${seconds}`);
});
