// The service worker: this build's files in a cache of their own, so that after one
// visit the game starts without the network. A new build brings a new worker with a
// new cache; once it takes over, the old caches are deleted, and a page never mixes
// files of two builds (every file of a build sits under its own folder).
const BUILD = '{{BUILD}}';
const CACHE = 'planet-idle-' + BUILD;
const FILES = {{FILES}};
// Every open page of the game holds this lock, shared, with its build's name after it.
const PAGE_LOCK = 'planet-idle-page-';
// How long a start waits for the network's page before it takes this build's page
// from the cache: a network that takes the connection and never answers must not keep
// the game from starting.
const NETWORK_WAIT_MS = 1000;

// True while a page of another build is open: that page's files would be gone from
// under it, so the new worker waits until the player agrees to reload.
async function otherBuildOpen() {
  const locks = self.navigator && self.navigator.locks;
  if (!locks || !locks.query) return false;
  const { held = [] } = await locks.query();
  return held.some((l) => l.name.startsWith(PAGE_LOCK) && l.name !== PAGE_LOCK + 'v/' + BUILD);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES))
    .then(() => otherBuildOpen().catch(() => false))
    .then((waits) => (waits ? null : self.skipWaiting())));
});

self.addEventListener('message', (event) => {
  const what = event.data && event.data.type;
  // a page asks which build this worker holds, and says when the player agreed to the new one
  if (what === 'build?' && event.ports[0]) event.ports[0].postMessage({ build: 'v/' + BUILD });
  else if (what === 'take-over') event.waitUntil(self.skipWaiting());
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('planet-idle-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The newest page when the network answers within a second, this build's page when it
// does not (or fails); a page not yet in the cache waits for the network.
async function page(request) {
  const cache = await caches.open(CACHE);
  const kept = (await cache.match('./', { ignoreSearch: true })) || (await cache.match('index.html', { ignoreSearch: true }));
  const network = fetch(request);
  if (!kept) return network;
  const late = new Promise((resolve) => { setTimeout(() => resolve(null), NETWORK_WAIT_MS); });
  const answer = await Promise.race([network.catch(() => null), late]);
  return answer || kept;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  // a build's files never change: the cache answers first
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
