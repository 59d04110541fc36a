// velmor-render under node sees its process's environment (VELMOR_ISA and
// the rest), as the native program does; emscripten's C library otherwise
// starts from a fixed one of its own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () { Object.assign(ENV, process.env); });
