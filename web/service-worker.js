// Keeps every file of one build in a cache named by its build id, so the page opens with no network;
// a new build is cached whole beside the old one and replaces it on the next visit. It answers only
// the build's own files and the page's start URL (any query) within its scope, the page's folder;
// everything else goes to the network untouched. What it answers also gets the headers that make the
// page cross-origin isolated (COOP/COEP), for hosts that cannot send them.
importScripts('precache.js');  // self.GZ_BUILD: {id, files}

const kCachePrefix = 'gz-build-';
const kCache = kCachePrefix + self.GZ_BUILD.id;
const kPage = new URL('./', self.registration.scope).href;
const kOwnFiles = new Set(self.GZ_BUILD.files.map((f) => new URL(f, kPage).href));

self.addEventListener('install', (event) => {
  // All or nothing: a build missing one file is not installed, and the old one stays.
  event.waitUntil(caches.open(kCache)
                      .then((cache) => cache.addAll([kPage].concat(self.GZ_BUILD.files.map((f) => './' + f))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((n) => n.startsWith(kCachePrefix) && n !== kCache)
                                                       .map((n) => caches.delete(n))))
                      .then(() => self.clients.claim()));
});

function isolated(response) {
  if (response.status === 0) return response;  // opaque: nothing to add to
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const bare = url.origin + url.pathname;
  // The page itself is cached once, whatever its query (?log=all, ?buffer=N).
  const page = request.mode === 'navigate' && (bare === kPage || bare === kPage + 'index.html');
  if (!page && !kOwnFiles.has(request.url)) return;  // not ours: the network answers, as if we were not here
  const key = page ? kPage : request;
  event.respondWith(caches.open(kCache)
                        .then((cache) => cache.match(key, {ignoreSearch: page}))
                        .then((hit) => hit ? isolated(hit) : fetch(request).then(isolated)));
});
