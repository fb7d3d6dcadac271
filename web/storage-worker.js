// The page's recordings on disk: a worker that keeps files in the Origin Private File System, written
// in place through sync access handles as the page streams them, one operation at a time in the order
// the page posts them. Paths are the page's ("/data/recordings/..."); the page owns what is asked.
'use strict';

const kHeadBytes = 64 * 1024;  // of each file, sent back with the listing (headers, manifests)
// Space held back in a file of its own: when storage is full, it is given up so that every write
// the page has made so far still lands, and the page is told to write no more.
const kReserveBytes = 1 << 20;
const kReservePath = '/.reserve';
const kBusyRetries = 50;       // a handle another context still holds (the page before a reload)
const kBusyWaitMs = 100;

let root = null;
const open = new Map();  // path -> FileSystemSyncAccessHandle, while it is written
let queue = Promise.resolve();
let busyMs = 0;          // time spent in operations, for the page's figures
let reserve = null;      // the held-back space's handle, while it is held

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const parts = (path) => path.split('/').filter(Boolean);

async function folder(names, create) {
  let dir = root || (root = await navigator.storage.getDirectory());
  for (const name of names) dir = await dir.getDirectoryHandle(name, {create});
  return dir;
}

async function place(path, create) {
  const names = parts(path);
  const name = names.pop();
  return {dir: await folder(names, create), name};
}

async function fileHandle(path, create) {
  const {dir, name} = await place(path, create);
  return dir.getFileHandle(name, {create});
}

// The handle of `path` (made when missing), waiting a little for one that is still held elsewhere.
async function handleOf(path) {
  let h = open.get(path);
  if (h) return h;
  const file = await fileHandle(path, true);
  for (let tries = 0;; tries++) {
    try {
      h = await file.createSyncAccessHandle();
      break;
    } catch (e) {
      if (e.name !== 'NoModificationAllowedError' || tries >= kBusyRetries) throw e;
      await sleep(kBusyWaitMs);
    }
  }
  open.set(path, h);
  return h;
}

function closeFile(path) {
  const h = open.get(path);
  if (!h) return;
  open.delete(path);
  h.flush();
  h.close();
}

function closeUnder(path) {
  for (const p of [...open.keys()]) {
    if (p === path || p.startsWith(path + '/')) closeFile(p);
  }
}

async function removeEntry(path, recursive) {
  const {dir, name} = await place(path, false).catch(() => ({dir: null}));
  if (!dir) return;
  await dir.removeEntry(name, {recursive}).catch((e) => {
    if (e.name !== 'NotFoundError') throw e;
  });
}

async function readFile(path) {
  closeFile(path);  // its writes flushed, and the file free for reading
  for (let tries = 0;; tries++) {
    try {
      return await (await fileHandle(path, false)).getFile();
    } catch (e) {
      if (e.name !== 'NoModificationAllowedError' || tries >= kBusyRetries) throw e;
      await sleep(kBusyWaitMs);
    }
  }
}

// Every file and folder under `path`, each file with its size, time and first bytes.
async function list(path) {
  const found = [];
  let top;
  try {
    top = await folder(parts(path), false);
  } catch (e) {
    return found;
  }
  const walk = async (dir, at) => {
    for await (const [name, entry] of dir.entries()) {
      const p = at + '/' + name;
      if (entry.kind === 'directory') {
        found.push({path: p, dir: true});
        await walk(entry, p);
      } else {
        const file = await readFile(p);
        const head = new Uint8Array(await file.slice(0, kHeadBytes).arrayBuffer());
        found.push({path: p, size: file.size, time: file.lastModified, head});
      }
    }
  };
  await walk(top, path);
  return found;
}

async function holdReserve() {
  if (reserve) return;
  try {
    const h = await handleOf(kReservePath);
    open.delete(kReservePath);
    h.truncate(kReserveBytes);
    h.flush();
    reserve = h;
  } catch (e) {
    // Too full already: writes fail when they fail.
  }
}

function giveUpReserve() {
  if (!reserve) return false;
  reserve.truncate(0);
  reserve.flush();
  reserve.close();
  reserve = null;
  return true;
}

const operations = {
  async write(m) {
    const h = await handleOf(m.path);
    let at = m.at;
    for (const piece of m.pieces) at += h.write(piece, {at});
  },
  async truncate(m) {
    (await handleOf(m.path)).truncate(m.size);
  },
  // A whole file at once (a score moved in among the recordings).
  async put(m) {
    const h = await handleOf(m.path);
    h.truncate(0);
    h.write(m.data, {at: 0});
    closeFile(m.path);
  },
  async close(m) {
    closeFile(m.path);
  },
  async mkdir(m) {
    await folder(parts(m.path), true);
  },
  async unlink(m) {
    closeFile(m.path);
    await removeEntry(m.path, false);
  },
  async rmdir(m) {
    closeUnder(m.path);
    await removeEntry(m.path, false);
  },
  async rename(m) {
    closeUnder(m.from);
    const {dir, name} = await place(m.to, true);
    await removeEntry(m.to, false);  // a rename replaces what had the new name
    const {dir: fromDir, name: fromName} = await place(m.from, false);
    const kind = m.dir ? 'getDirectoryHandle' : 'getFileHandle';
    const entry = await fromDir[kind](fromName);
    if (entry.move) return void await entry.move(dir, name);
    if (m.dir) throw new DOMException('this browser cannot move folders', 'NotSupportedError');
    // Without move(): copied, then removed.
    const bytes = new Uint8Array(await (await entry.getFile()).arrayBuffer());
    const h = await (await dir.getFileHandle(name, {create: true})).createSyncAccessHandle();
    h.truncate(0);
    h.write(bytes, {at: 0});
    h.flush();
    h.close();
    await fromDir.removeEntry(fromName);
  },
  async closeAll() {
    for (const p of [...open.keys()]) closeFile(p);
    giveUpReserve();
  },
  async list(m) {
    return list(m.path);
  },
  async file(m) {
    return readFile(m.path);
  },
  async supported() {
    const probe = await fileHandle('/.probe', true);
    const h = await probe.createSyncAccessHandle();
    h.close();
    await (await folder([], false)).removeEntry('.probe');
    await holdReserve();
    return true;
  },
};

onmessage = (e) => {
  // A ping is answered at once, past the queue: the page's sign that this worker still runs.
  if (e.data.ping) return void postMessage({pong: e.data.ping});
  for (const m of e.data) {
    queue = queue.then(async () => {
      const began = performance.now();
      let reply = {seq: m.seq};
      try {
        let result;
        try {
          result = await operations[m.op](m);
        } catch (error) {
          // Full: the held-back space makes room for this write and those already on their way.
          if (error.name !== 'QuotaExceededError' || !giveUpReserve()) throw error;
          reply.full = true;
          if (m.path) reply.path = m.path;
          result = await operations[m.op](m);
        }
        if (result !== undefined) reply.result = result;
      } catch (error) {
        reply.error = `${m.op} ${m.path || m.from || ''}: ${error.name}: ${error.message}`;
        reply.full = error.name === 'QuotaExceededError';
        if (m.path) reply.path = m.path;
        // What landed of a file whose write failed: the page's idea of its size ran ahead.
        if (m.op === 'write' && open.has(m.path)) reply.size = open.get(m.path).getSize();
      }
      busyMs += performance.now() - began;
      reply.busyMs = busyMs;
      postMessage(reply);
    });
  }
};
