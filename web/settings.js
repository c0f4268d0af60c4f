'use strict';
// The settings box: the player's own keys in the browser. The text is the desktop's key file
// ("ACTION KEY" a line, see the README's Controls), kept in localStorage under the progress
// store's prefix and the file's path in the page's file system, where the game fetches it at its
// start as it fetches the progress. A save takes effect when the game next starts (a reload).
(function() {
  var kStoreKey = 'vumo:/home/web_user/.local/share/vumo/keys';
  var kMaxBytes = 4096;  // the game's limit for the key file (game/key_map.h)

  var style = document.createElement('style');
  style.textContent =
      '#settings-open { position: fixed; right: 0.5em; top: 0.5em; z-index: 2; opacity: 0.5;' +
      '  font: 13px sans-serif; }' +
      '#settings-open:hover { opacity: 1; }' +
      '#settings { position: fixed; right: 0.5em; top: 2.5em; z-index: 2; padding: 0.8em;' +
      '  background: #f2f2f2; color: #000; font: 13px sans-serif; border: 1px solid #888; }' +
      '#settings textarea { display: block; width: 22em; height: 12em; font: 13px monospace; }' +
      '#settings p { margin: 0 0 0.5em; max-width: 22em; }' +
      // On a touch screen the picture reaches the window's top, so the button, large enough for
      // a finger, goes elsewhere: upright at the end of the page, after the controls and the
      // status text (the page scrolls where a short screen has no room for it); on its side in
      // the bottom left corner, beneath the board's controls.
      'body.touch #settings-open { min-width: 44px; min-height: 44px; opacity: 0.8;' +
      '  position: static; grid-area: 5 / 1; justify-self: start; margin: 4px 10px 10px; }' +
      '@media (orientation: landscape) {' +
      '  body.touch #settings-open { position: fixed; margin: 0;' +
      '    bottom: calc(0.5em + env(safe-area-inset-bottom, 0px));' +
      '    left: calc(0.5em + env(safe-area-inset-left, 0px)); top: auto; right: auto; }' +
      '}';
  document.head.appendChild(style);

  var open = document.createElement('button');
  open.id = 'settings-open';
  open.textContent = 'Keys';
  var box = document.createElement('div');
  box.id = 'settings';
  box.hidden = true;
  box.innerHTML =
      '<p>Your own keys, one "ACTION KEY" a line (for example <code>slide-right x</code>); ' +
      'they apply when the game starts again.</p>' +
      '<textarea id="settings-keys" spellcheck="false"></textarea>' +
      '<button id="settings-save">Save and restart</button> ' +
      '<button id="settings-close">Close</button> <span id="settings-said"></span>';
  (document.getElementById('stage') || document.body).appendChild(open);
  document.body.appendChild(box);
  var text = box.querySelector('#settings-keys');
  var said = box.querySelector('#settings-said');
  text.maxLength = kMaxBytes;

  // Keys typed in the box are the box's, never the game's.
  box.addEventListener('keydown', function(event) { event.stopPropagation(); });
  box.addEventListener('pointerdown', function(event) { event.stopPropagation(); });

  open.addEventListener('click', function() {
    box.hidden = !box.hidden;
    if (box.hidden) return;
    try {
      text.value = window.localStorage.getItem(kStoreKey) || '';
    } catch (e) {
      said.textContent = 'no storage here';
    }
    text.focus();
  });
  box.querySelector('#settings-close').addEventListener('click', function() {
    box.hidden = true;
  });
  box.querySelector('#settings-save').addEventListener('click', function() {
    var value = text.value.replace(/\r?\n/g, '\n');
    if (new TextEncoder().encode(value).length > kMaxBytes) {
      said.textContent = 'longer than ' + kMaxBytes + ' bytes';
      return;
    }
    try {
      if (value.trim() === '') {
        window.localStorage.removeItem(kStoreKey);
      } else {
        window.localStorage.setItem(kStoreKey, value);
      }
    } catch (e) {
      said.textContent = 'not saved (' + e + ')';
      return;
    }
    window.location.reload();
  });
})();
