// The keyboard on the time line, which is one Tab stop (Tab and Shift+Tab
// leave it as from any control): Left and Right choose the previous or
// next break, [ and ] its start or end edge, Alt+Left and Alt+Right move
// the chosen edge by a record (with Shift: by a second), Delete or
// Backspace removes the chosen break, n adds a break of a second in the
// middle of the stretch in view; + and - zoom, 0 fits the recording.
// The chosen break is kept in view.

/** @typedef {import('./timeline_pointer.js').TimelineHost} TimelineHost */

/**
 * Moves the stretch in view, keeping its length, so that break i shows.
 * @param {TimelineHost} host
 * @param {number} i
 */
export function keepInView(host, i) {
  const {timeline} = host;
  const view = timeline.view();
  const first = timeline.runs.first[i];
  const last = timeline.runs.last[i];
  if (first >= view.start && last <= view.start + view.span) return;
  const middle = last - first < view.span ? (first + last) / 2 : first;
  timeline.show({start: middle - view.span / 2, span: view.span});
}

/**
 * The break that Right (forward) or Left chooses when none is: the first
 * that ends in view, or the last that starts in it.
 * @param {TimelineHost} host
 * @param {boolean} forward
 * @returns {number}
 */
function firstInView(host, forward) {
  const {timeline} = host;
  const view = timeline.view();
  const [i, j] = timeline.visibleRuns(view.start, view.start + view.span);
  const count = timeline.runs.first.length;
  if (forward) return i < count ? i : count - 1;
  return j > 0 ? j - 1 : 0;
}

/**
 * @param {TimelineHost} host
 */
export function listenForKeys(host) {
  const {timeline} = host;
  timeline.canvas.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey) return;
    const {chosen} = host.choice();
    const count = timeline.runs.first.length;
    const has = chosen >= 0 && chosen < count;
    const edit = host.editable;
    let handled = true;
    if ((event.key === 'ArrowLeft' || event.key === 'ArrowRight') && event.altKey) {
      const forward = event.key === 'ArrowRight';
      if (has && edit) {
        if (event.shiftKey) host.edits.shiftChosenEdge(forward ? 1 : -1);
        else host.edits.stepChosenEdge(forward ? 1 : -1);
      }
    } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      const forward = event.key === 'ArrowRight';
      if (count > 0) {
        const next = has ? Math.min(Math.max(chosen + (forward ? 1 : -1), 0), count - 1) : firstInView(host, forward);
        host.choose(next);
        keepInView(host, next);
      }
    } else if (event.key === '[' || event.key === ']') {
      if (has) host.choose(chosen, event.key === '[' ? 'first' : 'last');
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      if (has && edit) {
        host.edits.remove(chosen).then(() => {
          const left = timeline.runs.first.length;
          if (left > 0) host.choose(Math.min(chosen, left - 1));
        });
      }
    } else if (event.key === 'n' || event.key === 'N') {
      if (edit) {
        const view = timeline.view();
        const middle = view.start + view.span / 2;
        host.edits.add(middle - 0.5, middle + 0.5);
      }
    } else if (event.key === '+' || event.key === '=') {
      timeline.zoom(2);
    } else if (event.key === '-' || event.key === '_') {
      timeline.zoom(0.5);
    } else if (event.key === '0') {
      timeline.fit();
    } else {
      handled = false;
    }
    if (handled) event.preventDefault();
  });
}
