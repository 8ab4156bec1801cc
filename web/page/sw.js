// The service worker: this build's files in a cache of their own, so that after one
// visit the game starts without the network. A new build brings a new worker with a
// new cache; once it takes over, the old caches are deleted, and a page never mixes
// files of two builds (every file of a build sits under its own folder).
const BUILD = '{{BUILD}}';
const CACHE = 'planet-idle-' + BUILD;
const FILES = {{FILES}};

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('planet-idle-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // the newest page when the network answers, this build's page when it does not
    event.respondWith(fetch(request).catch(() => caches.open(CACHE).then((c) => c.match('./', { ignoreSearch: true }))
      .then((r) => r || caches.match('index.html', { ignoreSearch: true }))));
    return;
  }
  // a build's files never change: the cache answers first
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
