// The browser's side of the web platform (platform_web.cpp): the canvas, the keys, the pointer,
// Web Audio, the error element and the storage that keeps files between visits. Linked with
// --js-library.
//
// The page (web/index.html) defines Module.vumoPage with what it wants to hear of: firstFrame()
// after the first picture, error(text) after an error box.

mergeInto(LibraryManager.library, {
  $VumoWeb: {
    canvas: null,
    context2d: null,
    image: null,
    audio: null,       // the AudioContext, made when the game first plays a sound
    format: null,      // {rate, channels} of the samples queued
    queueEnd: 0,       // when, on the context's clock, the last queued sound ends
    sources: [],       // the sounds queued and not yet ended
    framesShown: 0,
    storagePrefix: 'vumo:',

    // Keys go to the game once the program runs. While an error box is on show, the box takes
    // every key, as a modal box on the desktop does; Enter, Escape or Space close it.
    onKeyDown: function(event) {
      if (VumoWeb.audio && VumoWeb.audio.state === 'suspended') VumoWeb.audio.resume();
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      var page = Module['vumoPage'];
      if (page && page.errorOpen && page.errorOpen()) {
        if (event.key === 'Enter' || event.key === 'Escape' || event.key === ' ') page.closeError();
        event.preventDefault();
        return;
      }
      // The keypad's digits are the digits whatever NumLock says (without it the browser names
      // keypad 9 PageUp, keypad 8 ArrowUp); the real arrow and page keys keep their names.
      var name = /^Numpad[0-9]$/.test(event.code) ? event.code.charAt(6) : event.key;
      if (VumoWeb.gameKey(name)) event.preventDefault();
    },

    // Fingers on the canvas (by pointerId) and the pinch they make: one finger drags as the
    // mouse does; a second finger ends that drag and starts a pinch, which tilts the look one
    // step (the Up and Down keys) for each pinchStep CSS pixels the fingers spread or close,
    // until every finger has left.
    touches: {},
    pinch: null,       // {distance} while two fingers pinch
    pinchStep: 40,
    lastPointer: null, // [x, y] of the last pointer event the game had

    touchDistance: function() {
      var points = Object.keys(VumoWeb.touches).map(function(id) { return VumoWeb.touches[id]; });
      if (points.length < 2) return 0;
      return Math.hypot(points[0][0] - points[1][0], points[0][1] - points[1][1]);
    },

    // A finger's event; true when the pinch takes it, so that the game does not see it.
    onTouch: function(event) {
      var touches = VumoWeb.touches;
      if (event.type === 'pointerdown') {
        touches[event.pointerId] = [event.clientX, event.clientY];
      } else if (event.type === 'pointermove') {
        if (touches[event.pointerId]) touches[event.pointerId] = [event.clientX, event.clientY];
      } else {
        delete touches[event.pointerId];
      }
      var count = Object.keys(touches).length;
      if (!VumoWeb.pinch && count === 2 && event.type === 'pointerdown') {
        VumoWeb.pinch = {distance: VumoWeb.touchDistance()};
        var last = VumoWeb.lastPointer;
        if (last) VumoWeb.sendPointerAt(2, 0, 0, last[0], last[1], 0, 0);
        return true;
      }
      if (!VumoWeb.pinch) return false;
      if (count >= 2 && event.type === 'pointermove') {
        var pinch = VumoWeb.pinch, step = VumoWeb.pinchStep;
        var distance = VumoWeb.touchDistance();
        for (; distance - pinch.distance >= step; pinch.distance += step) {
          VumoWeb.gameKey('ArrowUp');
        }
        for (; pinch.distance - distance >= step; pinch.distance -= step) {
          VumoWeb.gameKey('ArrowDown');
        }
      }
      if (count === 0) VumoWeb.pinch = null;
      return true;
    },

    gameKey: function(name) {
      return ccall('vumo_key_down', 'number', ['string'], [name]);
    },

    // A pointer event at (x, y) in the picture's pixels, with the modifiers (the contract's bits)
    // and the wheel's notches, goes to the game; the last place of a press or drag is kept.
    sendPointerAt: function(action, button, buttons, x, y, modifiers, wheel) {
      if (action !== 3) VumoWeb.lastPointer = action === 2 ? null : [x, y];
      ccall('vumo_pointer', null,
            ['number', 'number', 'number', 'number', 'number', 'number', 'number'],
            [action, button, buttons, x, y, modifiers, wheel]);
    },

    // Pointer events on the canvas go to the game in the picture's pixels. The canvas is shown
    // at the picture's aspect (the page's CSS), so its box scales both ways alike. While a
    // button is held the canvas keeps the pointer, so a drag goes on outside it.
    onPointer: function(event) {
      var page = Module['vumoPage'];
      if (page && page.errorOpen && page.errorOpen()) return;
      var action = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 2}[event.type];
      var canvas = VumoWeb.canvas;
      if (event.pointerType === 'touch' && VumoWeb.onTouch(event)) {
        event.preventDefault();
        return;
      }
      if (!event.isPrimary) return;
      if (event.type === 'pointerdown') {
        canvas.setPointerCapture(event.pointerId);
        if (VumoWeb.audio && VumoWeb.audio.state === 'suspended') VumoWeb.audio.resume();
      }
      // The page's buttons mask has the secondary button as 2 and the middle one as 4; the
      // game's bits follow the buttons' numbers (primary 0, middle 1, secondary 2).
      var held = event.buttons;
      var buttons = (held & 1) | ((held & 4) >> 1) | ((held & 2) << 1) | (held & ~7);
      // A move reports no button of its own (-1 on the page).
      var button = event.button >= 0 ? event.button : 0;
      VumoWeb.sendPointer(action, button, buttons, event, 0);
    },

    // The position of a pointer or wheel event in the picture's pixels, the modifiers and the
    // wheel's notches go to the game.
    sendPointer: function(action, button, buttons, event, wheel) {
      var canvas = VumoWeb.canvas;
      var box = canvas.getBoundingClientRect();
      if (box.width <= 0 || box.height <= 0) return;
      var x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
      var y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
      VumoWeb.sendPointerAt(action, button, buttons, x, y, event.shiftKey ? 1 : 0, wheel);
      event.preventDefault();
    },

    // The wheel: the page's positive deltaY is towards the player, the game's notches away. A
    // notch is 100 pixels or 3 lines of the page's scrolling; a touchpad's small steps add up.
    wheelRest: 0,
    onWheel: function(event) {
      var page = Module['vumoPage'];
      if (page && page.errorOpen && page.errorOpen()) return;
      var unit = event.deltaMode === 0 ? 100 : (event.deltaMode === 1 ? 3 : 1);
      VumoWeb.wheelRest -= event.deltaY / unit;
      var notches = Math.trunc(VumoWeb.wheelRest);
      VumoWeb.wheelRest -= notches;
      if (notches === 0) {
        event.preventDefault();
        return;
      }
      VumoWeb.sendPointer(3, 0, 0, event, notches);
    },

    // The right button's drag slides the board: the page's menu stays away from the canvas.
    onContextMenu: function(event) {
      event.preventDefault();
    },

    // The text of each kept file (by its path) this page last put in the file system or stored:
    // only these files are ever read from the storage, and each only when another text is stored.
    seen: {},
    watching: false,

    storage: function() {
      try {
        return window.localStorage;
      } catch (e) {
        return null;  // storage refused (private mode, a sandboxed frame): nothing is kept
      }
    },

    // The stored text as the file; a file system that refuses it (a folder in the way) leaves
    // the program to find the file missing.
    putFile: function(name, text) {
      VumoWeb.seen[name] = text;
      try {
        var folder = name.substring(0, name.lastIndexOf('/'));
        if (folder) FS.mkdirTree(folder);
        FS.writeFile(name, text);
      } catch (e) {
        console.warn('vumo: the kept ' + name + ' is not put back (' + e + ')');
      }
    },

    fetchKeptFile: function(name) {
      var storage = VumoWeb.storage();
      if (!storage) return;
      if (!VumoWeb.watching) {
        VumoWeb.watching = true;
        window.addEventListener('storage', VumoWeb.onStorage);
      }
      var seen = VumoWeb.seen;
      if (!Object.prototype.hasOwnProperty.call(seen, name)) seen[name] = null;
      var text;
      try {
        text = storage.getItem(VumoWeb.storagePrefix + name);
      } catch (e) {
        return;
      }
      if (text !== null && text !== seen[name]) VumoWeb.putFile(name, text);
    },

    // Another tab of the page has kept a file: one this page reads takes its text at once, so
    // that this page's next save starts from it.
    onStorage: function(event) {
      var key = event.key;
      if (key === null || event.newValue === null) return;
      if (key.indexOf(VumoWeb.storagePrefix) !== 0) return;
      var name = key.substring(VumoWeb.storagePrefix.length);
      if (!Object.prototype.hasOwnProperty.call(VumoWeb.seen, name)) return;
      if (event.newValue !== VumoWeb.seen[name]) VumoWeb.putFile(name, event.newValue);
    },
  },

  // Gamepads (the Gamepad API): while a pad is connected the page looks at the pads once a
  // display frame and passes what changed to the game (vumo_pad): the buttons of the standard
  // layout, the triggers as buttons pulled past half way, the sticks' axes.
  $VumoPads__deps: ['$VumoWeb'],
  $VumoPads: {
    polling: false,
    seen: {},  // by the pad's index: the buttons and axes last passed on
    // The standard layout's buttons, by their number there, as the game's PadButton numbers.
    buttonOf: [0, 1, 2, 3, 9, 10, 15, 16, 4, 6, 7, 8, 11, 12, 13, 14, 5],

    start: function() {
      if (VumoPads.polling) return;
      VumoPads.polling = true;
      window.requestAnimationFrame(VumoPads.poll);
    },

    send: function(kind, control, value) {
      ccall('vumo_pad', null, ['number', 'number', 'number'], [kind, control, value]);
    },

    poll: function() {
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      var any = false;
      for (var i = 0; i < pads.length; ++i) {
        var pad = pads[i];
        if (!pad || !pad.connected) continue;
        any = true;
        var seen = VumoPads.seen[i];
        if (!seen) {
          seen = VumoPads.seen[i] = {buttons: [], axes: []};
          VumoPads.send(3, 0, 0);
        }
        var buttons = Math.min(pad.buttons.length, VumoPads.buttonOf.length);
        for (var b = 0; b < buttons; ++b) {
          var button = pad.buttons[b];
          var down = button.pressed || button.value > 0.5;
          if (down === !!seen.buttons[b]) continue;
          seen.buttons[b] = down;
          VumoPads.send(down ? 0 : 1, VumoPads.buttonOf[b], 0);
        }
        for (var a = 0; a < Math.min(pad.axes.length, 4); ++a) {
          var value = Math.max(-32767, Math.min(32767, Math.round(pad.axes[a] * 32767)));
          if (value === (seen.axes[a] || 0)) continue;
          seen.axes[a] = value;
          VumoPads.send(2, a, value);
        }
      }
      VumoPads.polling = any;
      if (any) window.requestAnimationFrame(VumoPads.poll);
    },

    onDisconnected: function(event) {
      if (!VumoPads.seen[event.gamepad.index]) return;
      delete VumoPads.seen[event.gamepad.index];
      VumoPads.send(4, 0, 0);
    },

    listen: function() {
      window.addEventListener('gamepadconnected', VumoPads.start);
      window.addEventListener('gamepaddisconnected', VumoPads.onDisconnected);
      // A pad connected before the page came is there from the start.
      VumoPads.start();
    },
  },

  vumo_web_open_screen__deps: ['$VumoWeb', '$VumoPads'],
  vumo_web_open_screen: function() {
    if (VumoWeb.canvas) return 1;
    var canvas = document.getElementById('screen');
    if (!canvas) return 0;
    VumoWeb.canvas = canvas;
    VumoWeb.context2d = canvas.getContext('2d');
    window.addEventListener('keydown', VumoWeb.onKeyDown);
    ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'].forEach(function(type) {
      canvas.addEventListener(type, VumoWeb.onPointer);
    });
    canvas.addEventListener('wheel', VumoWeb.onWheel, {passive: false});
    canvas.addEventListener('contextmenu', VumoWeb.onContextMenu);
    VumoPads.listen();
    return 1;
  },

  vumo_web_present__deps: ['$VumoWeb'],
  vumo_web_present: function(rgba, width, height) {
    if (!VumoWeb.context2d) return;
    if (!VumoWeb.image || VumoWeb.image.width !== width || VumoWeb.image.height !== height) {
      VumoWeb.image = VumoWeb.context2d.createImageData(width, height);
    }
    VumoWeb.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    VumoWeb.context2d.putImageData(VumoWeb.image, 0, 0);
    if (++VumoWeb.framesShown === 1 && Module['vumoPage']) Module['vumoPage'].firstFrame();
  },

  vumo_web_open_audio__deps: ['$VumoWeb'],
  vumo_web_open_audio: function(rate, channels) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      VumoWeb.audio = new Context();
    } catch (e) {
      console.warn('vumo: no sound (' + e + ')');
      return 0;
    }
    VumoWeb.format = {rate: rate, channels: channels};
    VumoWeb.queueEnd = 0;
    return 1;
  },

  // Each call is one buffer, started where the one before it ends.
  vumo_web_queue_audio__deps: ['$VumoWeb'],
  vumo_web_queue_audio: function(samples, count) {
    var audio = VumoWeb.audio, format = VumoWeb.format;
    var frames = Math.floor(count / format.channels);
    if (frames === 0) return;
    var buffer = audio.createBuffer(format.channels, frames, format.rate);
    var first = samples >> 1;
    for (var c = 0; c < format.channels; ++c) {
      var channel = buffer.getChannelData(c);
      for (var i = 0; i < frames; ++i) {
        channel[i] = HEAP16[first + i * format.channels + c] / 32768;
      }
    }
    var source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    var start = Math.max(audio.currentTime, VumoWeb.queueEnd);
    source.start(start);
    VumoWeb.queueEnd = start + buffer.duration;
    VumoWeb.sources.push(source);
    source.onended = function() {
      var at = VumoWeb.sources.indexOf(source);
      if (at >= 0) VumoWeb.sources.splice(at, 1);
    };
  },

  vumo_web_queued_audio_seconds__deps: ['$VumoWeb'],
  vumo_web_queued_audio_seconds: function() {
    return Math.max(0, VumoWeb.queueEnd - VumoWeb.audio.currentTime);
  },

  vumo_web_clear_audio__deps: ['$VumoWeb'],
  vumo_web_clear_audio: function() {
    var sources = VumoWeb.sources;
    VumoWeb.sources = [];
    for (var i = 0; i < sources.length; ++i) {
      sources[i].onended = null;
      try {
        sources[i].stop();
      } catch (e) {
        // one that never started has nothing to stop
      }
    }
    VumoWeb.queueEnd = VumoWeb.audio.currentTime;
  },

  vumo_web_scene: function(path) {
    var page = Module['vumoPage'];
    if (page && page.scene) page.scene(UTF8ToString(path));
  },

  vumo_web_status: function(lines) {
    var page = Module['vumoPage'];
    if (page && page.status) page.status(UTF8ToString(lines));
  },

  vumo_web_list: function(list) {
    var page = Module['vumoPage'];
    if (page && page.list) page.list(UTF8ToString(list));
  },

  vumo_web_show_error__deps: ['$VumoWeb'],
  vumo_web_show_error: function(message) {
    if (Module['vumoPage']) Module['vumoPage'].error(UTF8ToString(message));
  },

  vumo_web_keep_file__deps: ['$VumoWeb'],
  vumo_web_keep_file: function(path) {
    var name = UTF8ToString(path);
    try {
      var text = FS.readFile(name, {encoding: 'utf8'});
      window.localStorage.setItem(VumoWeb.storagePrefix + name, text);
      VumoWeb.seen[name] = text;
    } catch (e) {
      console.warn('vumo: ' + name + ' is not kept in the browser (' + e + ')');
    }
  },

  vumo_web_fetch_kept_file__deps: ['$VumoWeb'],
  vumo_web_fetch_kept_file: function(path) {
    VumoWeb.fetchKeptFile(UTF8ToString(path));
  },
});
