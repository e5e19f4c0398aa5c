// The hex view's texts and its scrolling, within a browser's tallest box.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {CHARACTERS, HEX, makeRowScroll, offsetText, parseOffset} from './hex_rows.js';

test('writes offsets, bytes and characters as the view shows them', () => {
  assert.equal(offsetText(0), '0x00000000');
  assert.equal(offsetText(0xcf8), '0x00000cf8');
  assert.equal(offsetText(0x123456789), '0x123456789');
  assert.deepEqual([HEX[0], HEX[0x0a], HEX[0xff]], ['00', '0a', 'ff']);
  assert.deepEqual(
    [CHARACTERS[0x41], CHARACTERS[0x20], CHARACTERS[0x1f], CHARACTERS[0x7f], CHARACTERS[0xe9]],
    ['A', ' ', '.', '.', '.'],
  );
});

test('reads an offset in hex or decimal, and nothing else', () => {
  const cases = [
    ['0x1a', 26],
    ['0X00000CF8', 0xcf8],
    [' 4096 ', 4096],
    ['0', 0],
    ['0x', null],
    ['1a', null],
    ['-3', null],
    ['12.5', null],
    ['', null],
    ['99999999999999999999', null],
  ];
  for (const [text, expected] of cases) assert.equal(parseOffset(/** @type {string} */ (text)), expected, String(text));
});

test('shows the rows of a scroll position, scaled where they are too tall', () => {
  const small = makeRowScroll(100, 20, 1000000);
  assert.equal(small.height, 2000);
  assert.deepEqual(small.at(0, 400), {row: 0, shift: 0});
  assert.deepEqual(small.at(45, 400), {row: 2, shift: 5});
  assert.equal(small.top(30, 400), 600);

  const rows = 2800000;
  const big = makeRowScroll(rows, 20, 8000000);
  assert.equal(big.height, 8000000);
  assert.deepEqual(big.at(0, 400), {row: 0, shift: 0});
  assert.equal(big.at(8000000 - 400, 400).row, rows - 20);
  for (const row of [0, 1, 2, 12345, 1400000, rows - 21, rows - 20]) {
    assert.equal(big.at(big.top(row, 400), 400).row, row, `row ${row}`);
  }
});
