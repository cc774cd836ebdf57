// The page's service worker: keeps this build's files (the page, the engine, the sample game) in
// a cache of its own version and serves them from there, so that the page plays offline. The
// build writes the version and the list of files (cmake/web-site.cmake). A new build installs
// beside the old one and takes over only when the page asks (once every file of the old one is
// loaded); it then drops every older cache, so no page ever gets files of two builds.
'use strict';

const kVersion = '@VERSION@';
const kFiles = [
  '@FILES@',
];
const kCache = 'zododuri-' + kVersion;
const kScope = new URL(self.registration.scope);
const kIndex = new URL('index.html', kScope).href;

self.addEventListener('install', (event) => {
  // Every file asked of the server again (a cached copy only when the server says it is the
  // same), so that the cache holds this build's files and no older ones.
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await cache.addAll(kFiles.map((name) => new Request(name, { cache: 'no-cache' })));
    // The first version of the page takes over at once; a later one waits for the page's word.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('zododuri-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
  if (event.data === 'version' && event.source) event.source.postMessage({ version: kVersion });
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The page under any address of its own (?game=own-NAME) is index.html.
  const isPage = url.pathname === kScope.pathname || url.pathname === kScope.pathname + 'index.html';
  const key = isPage ? kIndex : url.origin + url.pathname;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const cached = await cache.match(key, { ignoreSearch: true });
    return cached || fetch(request);
  })());
});
