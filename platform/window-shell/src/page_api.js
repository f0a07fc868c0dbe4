// The window shell's global page API: window.@PAGE_GLOBAL@ with invoke, listen and emit.
// Injected at document start into top frames only; the invoke key stays inside this closure, and
// so does the address of the document it was injected into, which every call carries: the shell
// judges a call by the committed address only when the two share an origin.
(function () {
  'use strict';
  if (window !== window.top || Object.prototype.hasOwnProperty.call(window, '@PAGE_GLOBAL@')) {
    return;
  }
  const messageHandlers = window.webkit && window.webkit.messageHandlers;
  const channel = messageHandlers && messageHandlers['@HANDLER@'];
  if (!channel) return;
  const key = '@INVOKE_KEY@';
  const documentUrl = String(location.href);
  const postMessage = channel.postMessage;
  const call = Function.prototype.call.bind(postMessage);
  const define = Object.defineProperty;
  const freeze = Object.freeze;
  const Promise_ = Promise;
  const then = Promise.prototype.then;
  const handlers = new Map();
  let nextHandlerId = 1;

  const isView = ArrayBuffer.isView;
  const from = Array.from;
  const keysOf = Object.keys;
  const prototypeOf = Object.getPrototypeOf;
  const ObjectPrototype = Object.prototype;
  const Uint8Array_ = Uint8Array;
  const ArrayBuffer_ = ArrayBuffer;
  const String_ = String;

  // One text heads every call: the key (32 hex digits); "a" when arguments follow, "r" when raw
  // bytes follow (as a list of byte values), "-" for none; the document's address; a line feed;
  // the command. An empty plain object is no arguments: the shell reads both the same way.
  function message(command, args) {
    const head = (kind) => key + kind + documentUrl + '\n' + String_(command);
    if (args instanceof ArrayBuffer_) return { h: head('r'), r: from(new Uint8Array_(args)) };
    if (isView(args)) {
      return { h: head('r'), r: from(new Uint8Array_(args.buffer, args.byteOffset, args.byteLength)) };
    }
    if (args !== null && typeof args === 'object' && prototypeOf(args) === ObjectPrototype &&
        keysOf(args).length === 0) {
      return { h: head('-') };
    }
    return { h: head('a'), a: args };
  }

  function settle(answer) {
    if (answer && answer.ok === true) return answer.value === undefined ? null : answer.value;
    throw answer && typeof answer.error === 'string' ? answer.error
                                                     : 'malformed answer from the desktop shell';
  }

  function failure(e) {
    throw typeof e === 'string' ? e : String_(e && e.message ? e.message : e);
  }

  function invoke(command, args) {
    if (args === undefined) args = {};
    let sent;
    try {
      sent = call(channel, message(command, args));
    } catch (e) {
      return Promise_.reject(String_(e && e.message ? e.message : e));
    }
    return then.call(sent, settle, failure);
  }

  function unlisten(event, id) {
    handlers.delete(id);
    return invoke('event.unlisten', { event: event, eventId: id });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise_.reject('listen: handler must be a function');
    const id = nextHandlerId++;
    handlers.set(id, { event: String(event), handler: handler });
    return then.call(invoke('event.listen', { event: String(event), handler: id }), function () {
      return function () { return unlisten(String(event), id); };
    }, function (error) {
      handlers.delete(id);
      throw error;
    });
  }

  function emit(event, payload) {
    return invoke('event.emit', { event: String(event), payload: payload === undefined ? null : payload });
  }

  // Native code hands events to this entry; it only passes data to this page's own listeners.
  function deliver(event, payload) {
    handlers.forEach(function (entry, id) {
      if (entry.event !== event) return;
      try {
        entry.handler({ event: event, id: id, payload: payload });
      } catch (e) {
        setTimeout(function () { throw e; }, 0);
      }
    });
  }

  define(window, '@EVENT_FUNCTION@', { value: deliver, enumerable: false, configurable: false, writable: false });
  define(window, '@PAGE_GLOBAL@', {
    value: freeze({ invoke: invoke, listen: listen, emit: emit }),
    enumerable: true,
    configurable: false,
    writable: false,
  });
})();
