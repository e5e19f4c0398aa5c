// Times as the views show them.

/**
 * @param {number} n
 * @returns {string}
 */
function two(n) {
  return n < 10 ? `0${n}` : String(n);
}

/**
 * A show's start (seconds since 1970) as "2005-03-14 10:00" in the
 * browser's time zone, or in UTC with a Z; '' for none.
 * @param {number | null} seconds
 * @param {boolean} utc
 * @returns {string}
 */
export function startText(seconds, utc) {
  if (seconds === null) return '';
  const d = new Date(seconds * 1000);
  if (Number.isNaN(d.getTime())) return '';
  if (utc) {
    return `${d.getUTCFullYear()}-${two(d.getUTCMonth() + 1)}-${two(d.getUTCDate())} ${two(d.getUTCHours())}:${two(d.getUTCMinutes())}Z`;
  }
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

/**
 * A time of a show's record (seconds since 1970) as "2005-03-14 10:00:00"
 * in the browser's time zone, or in UTC with a Z; '' for none.
 * @param {number} seconds
 * @param {boolean} utc
 * @returns {string}
 */
export function dateTimeText(seconds, utc) {
  const minute = startText(seconds, utc);
  if (minute === '') return '';
  const d = new Date(seconds * 1000);
  const second = two(utc ? d.getUTCSeconds() : d.getSeconds());
  return utc ? `${minute.slice(0, -1)}:${second}Z` : `${minute}:${second}`;
}

const NANOSECONDS_PER_SECOND = 1_000_000_000n;
const NANOSECONDS_PER_MILLISECOND = 1_000_000n;

/**
 * A time in seconds as commercial --list prints it ("-12.5", "304.96", at
 * most nine decimals) as its exact nanoseconds.
 * @param {string} text
 * @returns {bigint}
 */
export function nanosecondsOf(text) {
  const parts = /^(-?)(\d+)(?:\.(\d{1,9}))?$/.exec(text);
  if (!parts) throw new RangeError(`not a time in seconds: ${JSON.stringify(text)}`);
  const magnitude = BigInt(parts[2]) * NANOSECONDS_PER_SECOND + BigInt((parts[3] || '').padEnd(9, '0'));
  return parts[1] ? -magnitude : magnitude;
}

/**
 * Nanoseconds as H:MM:SS.mmm, cut (not rounded) to the millisecond, for
 * people; the listing keeps the exact form.
 * @param {bigint} nanoseconds
 * @returns {string}
 */
export function clockText(nanoseconds) {
  const sign = nanoseconds < 0n ? '-' : '';
  const milliseconds = (nanoseconds < 0n ? -nanoseconds : nanoseconds) / NANOSECONDS_PER_MILLISECOND;
  const seconds = milliseconds / 1000n;
  const pad = (/** @type {bigint} */ n, /** @type {number} */ digits) => String(n).padStart(digits, '0');
  return `${sign}${seconds / 3600n}:${pad((seconds / 60n) % 60n, 2)}:${pad(seconds % 60n, 2)}.${pad(milliseconds % 1000n, 3)}`;
}
