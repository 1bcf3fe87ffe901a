// The game's offline copy (tools/web/package.py fills in the version and the files). The
// versioned files never change under their names, so they come from the cache first; the page
// itself comes from the network while there is one, so a new version is seen at once, and from
// the cache when there is none.
const VERSION = '@VERSION@';
const FILES = ['@FILES@'];
const CACHE = 'dezhban-' + VERSION;

// A new version takes over as soon as every one of its files is stored (and never before: a
// file that fails to come fails the install, and the old version stays), so that a returning
// player's next start, online or not, is the new version's.
self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

// The old copies go once the new version is complete and in charge.
self.addEventListener('activate', event => {
  event.waitUntil(caches.keys().then(keys => Promise.all(
    keys.filter(k => k.startsWith('dezhban-') && k !== CACHE).map(k => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function fromCache(request) {
  return caches.match(request, { ignoreSearch: true });
}

self.addEventListener('fetch', event => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.split('/').pop();
  if (name === 'backend.conf') {
    // No service offline: an empty answer, which the page reads as "none".
    event.respondWith(fetch(request).catch(() => new Response('', { status: 200 })));
    return;
  }
  if (request.mode === 'navigate' || name === '' || name === 'index.html') {
    // The cached page is the one this worker's files belong to.
    event.respondWith(fetch(request).catch(() => caches.open(CACHE).then(cache => cache.match('./'))));
    return;
  }
  event.respondWith(fromCache(request).then(hit => hit || fetch(request)));
});
