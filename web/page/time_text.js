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
 * Seconds as H:MM:SS.mmm, for people; the listing keeps the exact form.
 * @param {number} seconds
 * @returns {string}
 */
export function clockText(seconds) {
  const sign = seconds < 0 ? '-' : '';
  let rest = Math.abs(seconds);
  const hours = Math.floor(rest / 3600);
  rest -= hours * 3600;
  const minutes = Math.floor(rest / 60);
  rest -= minutes * 60;
  const whole = Math.floor(rest);
  const milliseconds = Math.floor((rest - whole) * 1000);
  const pad = (/** @type {number} */ n) => String(n).padStart(2, '0');
  return `${sign}${hours}:${pad(minutes)}:${pad(whole)}.${String(milliseconds).padStart(3, '0')}`;
}
