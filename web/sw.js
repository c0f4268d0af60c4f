// The page's service worker: every file the game needs, kept in a cache named after the build,
// so that a second visit loads (and plays) without the network. A new build has a new cache name:
// it is filled when the new worker installs, and the older builds' caches go when it takes over,
// once no page of the old build is open (so that no page mixes the files of two builds).
// The film is left out: it plays once, from the network.
'use strict';

const kCache = 'vumo-@VUMO_WEB_VERSION@';
const kFiles = [@VUMO_WEB_CACHED@];

self.addEventListener('install', (event) => {
    event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys().then((names) => Promise.all(
        names.filter((name) => name.startsWith('vumo-') && name !== kCache)
            .map((name) => caches.delete(name)))));
});

// The cached copy first (the page's address with any query, ?scene=..., is the page); what the
// cache does not hold comes from the network.
self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(caches.open(kCache)
        .then((cache) => cache.match(request, { ignoreSearch: request.mode === 'navigate' }))
        .then((cached) => cached ?? fetch(request)));
});
