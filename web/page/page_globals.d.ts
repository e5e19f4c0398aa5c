// What the page's bundle gets from build.cjs: the worker's whole text.
declare module 'worker-source' {
  const source: string;
  export default source;
}
