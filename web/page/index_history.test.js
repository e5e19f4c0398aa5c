// The index view's undo and redo keys, and the word after saving.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {historyKey, savedText} from './index_history.js';

test('Ctrl+Z undoes and Ctrl+Shift+Z redoes, with Cmd on macOS', () => {
  const press = (/** @type {string} */ key, /** @type {Record<string, boolean>} */ held) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...held,
  });
  const cases = [
    [press('z', {ctrlKey: true}), false, 'undo'],
    [press('Z', {ctrlKey: true, shiftKey: true}), false, 'redo'],
    [press('y', {ctrlKey: true}), false, 'redo'],
    [press('z', {metaKey: true}), true, 'undo'],
    [press('z', {metaKey: true, shiftKey: true}), true, 'redo'],
    [press('z', {ctrlKey: true}), true, null],
    [press('z', {metaKey: true}), false, null],
    [press('z', {}), false, null],
    [press('z', {ctrlKey: true, altKey: true}), false, null],
    [press('x', {ctrlKey: true}), false, null],
  ];
  for (const [event, mac, wanted] of cases) {
    assert.equal(historyKey(/** @type {any} */ (event), /** @type {boolean} */ (mac)), wanted, JSON.stringify(event));
  }
});

test('after saving, the file is named and what to do with it said', () => {
  assert.equal(
    savedText('rec.idx', true),
    "Saved rec.idx to your downloads. To use it, copy it back over the recording's index (rec.idx) " +
      'on the recorder, after keeping a copy of the original there.',
  );
  assert.equal(savedText('rec.idx', false), 'Saved rec.idx to your downloads: it is the file you opened, unchanged.');
});
