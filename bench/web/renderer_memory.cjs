// The memory of a headless browser's renderer processes, read from /proc,
// for the page benchmarks.
'use strict';

const fs = require('node:fs');

function descends_from(pid, ancestor) {
  for (let i = 0; i < 10 && pid > 1; ++i) {
    if (pid === ancestor) return true;
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      pid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch (error) {
      return false;
    }
  }
  return pid === ancestor;
}

// The browser's renderer processes: their pids.
function renderers(browser_pid) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let command;
    try {
      command = fs.readFileSync(`/proc/${entry}/cmdline`, 'latin1');
    } catch (error) {
      continue;
    }
    if (command.includes('--type=renderer') && descends_from(Number(entry), browser_pid)) found.push(Number(entry));
  }
  return found;
}

// A renderer's memory from /proc/PID/status, in bytes: private (RssAnon plus
// RssShmem: all it holds but Chromium's code and data mapped from its files,
// which every renderer shares), resident (VmRSS) and its peak (VmHWM).
function memory_of(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'latin1');
  const field = (name) => Number(new RegExp(`${name}:\\s+(\\d+) kB`).exec(status)[1]) * 1024;
  return {private: field('RssAnon') + field('RssShmem'), resident: field('VmRSS'), peak: field('VmHWM')};
}

// The peak resident memory (VmHWM) of the largest of the browser's
// renderers, in bytes.
function renderer_peak(browser_pid) {
  let peak = 0;
  for (const pid of renderers(browser_pid)) {
    try {
      peak = Math.max(peak, memory_of(pid).peak);
    } catch (error) {
      // A renderer that has gone.
    }
  }
  return peak;
}

// Samples the renderers every 5 ms until stop(), which gives the one that
// grew the most (the page's, with its worker): its private memory before
// and at its peak, its resident memory before and its VmHWM.
function sample_renderers(browser_pid) {
  const pids = renderers(browser_pid);
  const before = new Map(pids.map((pid) => [pid, memory_of(pid)]));
  const most = new Map(pids.map((pid) => [pid, before.get(pid).private]));
  const sample = () => {
    for (const pid of pids) {
      try {
        most.set(pid, Math.max(most.get(pid), memory_of(pid).private));
      } catch (error) {
        // A renderer that has gone.
      }
    }
  };
  const timer = setInterval(sample, 5);
  return () => {
    clearInterval(timer);
    sample();
    const growth = (pid) => most.get(pid) - before.get(pid).private;
    const busiest = pids.reduce((a, b) => (growth(b) > growth(a) ? b : a));
    return {before: before.get(busiest).private, private: most.get(busiest),
            resident_before: before.get(busiest).resident, peak: memory_of(busiest).peak};
  };
}

module.exports = {renderer_peak, sample_renderers};
