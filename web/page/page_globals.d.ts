// What the page's bundle gets from build.cjs: the worker's whole text.
declare module 'worker-source' {
  const source: string;
  export default source;
}
// The cores' numbers that the page compares with, which build.cjs takes
// from the module's constants, and commercial's tables of the list formats
// that an import reads and the forms that an export writes.
declare module 'orvane-constants' {
  export const FOREIGN_KIND_NONE: number;
  export const FOREIGN_KIND_GUIDE_SNAPSHOT: number;
  export const EDL_BREAK_ACTION: number;
  export const COMMERCIAL_STATUS_OK: number;
  export const GUIDEDUMP_STATUS_OK: number;
  export const LIST_READ_FORMATS: readonly {name: string; usesRate: boolean; suffixes: string[]}[];
  export const LIST_WRITE_FORMATS: readonly {name: string; needsFps: boolean}[];
  export const MESSAGE_FORMS: readonly {program: string; name: string; pattern: string}[];
}
