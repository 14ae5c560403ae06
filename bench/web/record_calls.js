// Linked after the benchmark's program only (--post-js, backends/web/web.cmake), in the scope of the
// runtime's parts (backends/web/web_*.js): for web_bench.js, the canvas calls made while `run` runs, as
// a function of plain JavaScript that makes the same calls on the same canvases (its argument is the
// list of objects they use).
Module['mimiRecordCalls'] = function (run) {
  'use strict';
  var objects = [], lines = [];
  function ref(o) {
    var i = objects.indexOf(o);
    if (i < 0) i = objects.push(o) - 1;
    return 'o[' + i + ']';
  }
  function value(v) {
    return typeof v === 'object' && v !== null ? ref(v) : JSON.stringify(v);
  }
  function recorder(target) {
    return new Proxy(target, {
      get: function (t, name) {
        var v = t[name];
        if (typeof v !== 'function') return v;
        return function () {
          lines.push(ref(t) + '.' + name + '(' + Array.prototype.map.call(arguments, value).join(', ') + ');');
          return v.apply(t, arguments);
        };
      },
      set: function (t, name, v) {
        lines.push(ref(t) + '.' + name + ' = ' + value(v) + ';');
        t[name] = v;
        return true;
      },
    });
  }
  var saved = [MimiScreen.ctx, MimiScreen.screenCtx, MimiPictures.scratchCtx];
  MimiScreen.ctx = recorder(saved[0]);
  MimiScreen.screenCtx = recorder(saved[1]);
  MimiPictures.scratchCtx = recorder(saved[2]);
  try {
    run();
  } finally {
    MimiScreen.ctx = saved[0];
    MimiScreen.screenCtx = saved[1];
    MimiPictures.scratchCtx = saved[2];
  }
  return {replay: new Function('o', lines.join('\n')), objects: objects, calls: lines.length};
};
