// What the worker gets from the module's text before its bundle: the
// module's factory, which starts an instance.
declare function orvane_module(): Promise<unknown>;
