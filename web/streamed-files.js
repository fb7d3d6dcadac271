// The recordings' files, kept out of the page's memory: every file under /data/recordings/ and every
// WAV in /data lives in the Origin Private File System (storage-worker.js). Its node in the file
// system holds only its size and first bytes; its writes go to the worker in pieces as they are made,
// in order, and a read past the first bytes fails (the page reads such a file whole with file()).
// A worker that stops answering (it crashed, or the browser ended it) is replaced: the files it was
// writing keep what it had written and grow no more, so their writers stop and keep what landed.
'use strict';

var gzStreamedFiles = (function() {
  var kHeadBytes = 64 * 1024;    // kept in memory: a WAV's header, a manifest
  var kPostMs = 250;             // pieces wait this long at most before going to the worker
  var kPostBytes = 512 * 1024;   // or until this many are waiting
  var kStartMs = 15000;          // the longest the worker may take to say it works
  var kPingMs = 1000;            // while operations are unanswered, the worker is pinged this often
  var kLostMs = 10000;           // and taken as gone when a ping stays unanswered this long
  var kRoot = '/data';
  var worker = null;
  var available = false;         // the browser has the Origin Private File System with sync handles
  var writable = false;          // this tab owns storage: its changes go to the worker
  var ready = false;             // the worker has said it works (until then posts wait in the outbox)
  var started = false;           // the files on disk are in the file system
  var dead = false;              // no worker works any more: files stay in memory, reads of the disk fail
  var outbox = [];               // operations not yet posted, in order
  var outboxBytes = 0;
  var postTimer = null;
  var seq = 0;
  var outstanding = 0;           // operations posted and not yet answered
  var waiting = {};              // seq -> {resolve, reject} of operations that answer
  var landing = {};              // seq -> {node, end} of writes not yet answered
  var pingSent = 0;              // when the unanswered ping went out (0: none out)
  var pings = 0;
  var full = false;              // storage was found full (until something is deleted)
  var stats = {posted: 0, bytes: 0, writes: 0, pageMs: 0, workerMs: 0, errors: 0, lastError: null};

  // The page's notices when the worker is lost: Chinese, then English.
  var kCutWords = ['存储出错，录音只保存了已写入的部分', 'Storage failed: only what was already written of the recording is kept'];
  var kDeadWords = ['存储无法使用，录音的声音无法保存，请重新载入页面', 'Storage stopped working: recordings\' sound cannot be saved; reload the page'];

  function errno(code) { return new FS.ErrnoError(code); }
  var EIO = 29, ENODEV = 43, ENOSPC = 51;

  // Where a file lives on disk rather than in memory.
  function belongsOnDisk(path) {
    return path.indexOf(kRoot + '/recordings/') === 0 || (/\.wav$/i.test(path) && path.indexOf(kRoot + '/') === 0);
  }

  function post() {
    clearTimeout(postTimer);
    postTimer = null;
    if (!outbox.length || !ready) return;
    var began = performance.now();
    var transfer = [];
    outbox.forEach(function(m) {
      if (m.pieces) m.pieces.forEach(function(p) { transfer.push(p.buffer); });
      if (m.data) transfer.push(m.data.buffer);
    });
    worker.postMessage(outbox, transfer);
    outstanding += outbox.length;
    stats.posted += outbox.length;
    outbox = [];
    outboxBytes = 0;
    stats.pageMs += performance.now() - began;
  }

  // Queues an operation for the worker; a promise of its answer when `answers`.
  function send(m, answers) {
    if (dead) return answers ? Promise.reject(new Error(kDeadWords[1])) : null;
    if (!writable && !m.read) return null;
    m.seq = ++seq;
    outbox.push(m);
    var promise = answers ? new Promise(function(resolve, reject) { waiting[m.seq] = {resolve: resolve, reject: reject}; })
                          : null;
    if (outboxBytes >= kPostBytes || answers) post();
    else if (postTimer === null) postTimer = setTimeout(post, m.op === 'write' ? kPostMs : 0);
    return promise;
  }

  function write(node, path, at, bytes) {
    var last = outbox[outbox.length - 1];
    stats.writes++;
    stats.bytes += bytes.length;
    outboxBytes += bytes.length;
    if (last && last.op === 'write' && last.path === path && last.end === at) {
      last.pieces.push(bytes);  // appended to the piece before
      last.end += bytes.length;
      if (landing[last.seq]) landing[last.seq].end = last.end;
      if (outboxBytes >= kPostBytes) post();
      return;
    }
    var m = {op: 'write', path: path, at: at, end: at + bytes.length, pieces: [bytes]};
    send(m);
    if (m.seq) landing[m.seq] = {node: node, end: m.end};
  }

  function answer(e) {
    var m = e.data;
    pingSent = 0;  // it runs
    if (m.pong) return;
    outstanding = Math.max(0, outstanding - 1);
    stats.workerMs = m.busyMs;
    var landed = landing[m.seq];
    if (landed) {
      delete landing[m.seq];
      if (!m.error) landed.node.gzLanded = Math.max(landed.node.gzLanded, landed.end);
    }
    if (m.error || m.full) {
      if (m.full) full = true;
      if (m.error) {
        stats.errors++;
        stats.lastError = m.error;
        console.warn('storage: ' + m.error);
      } else {
        console.warn('storage: full; ' + (m.path || 'a file') + ' grows no more');
      }
      // The file grows no more, as on a full or broken disk, so its writer stops; what it holds is
      // on disk and may still be rewritten in place (a WAV's header).
      var node = m.path && nodeAt(m.path);
      if (isOnDisk(node) && !node.gzWriteError) node.gzWriteError = m.full ? ENOSPC : EIO;
      if (isOnDisk(node) && typeof m.size === 'number' && m.size < node.usedBytes) {
        cutTo(node, m.size);  // the writer then sees the file as it is on disk
      }
      if (m.error && m.full && !/\.wav$/i.test(m.path || '') && window.gzToast) {
        gzToast('存储空间已满，' + m.path.slice(m.path.lastIndexOf('/') + 1) + ' 未能保存');
      }
    }
    var w = waiting[m.seq];
    if (!w) return;
    delete waiting[m.seq];
    if (m.error) w.reject(new Error(m.error));
    else w.resolve(m.result);
  }

  // --- the nodes of files on disk: their size and first bytes in memory, their sound in the worker
  var streamOps = {
    llseek: function(stream, offset, whence) { return MEMFS.stream_ops.llseek(stream, offset, whence); },
    read: function(stream, buffer, offset, length, position) {
      var node = stream.node;
      if (position >= node.usedBytes) return 0;
      var size = Math.min(length, node.usedBytes - position);
      if (position + size > node.gzHead.length) throw errno(EIO);  // read whole with file()
      buffer.set(node.gzHead.subarray(position, position + size), offset);
      return size;
    },
    write: function(stream, buffer, offset, length, position) {
      if (!length) return 0;
      var began = performance.now();
      var node = stream.node;
      if (dead) throw errno(EIO);
      if (node.gzWriteError && position + length > node.usedBytes) throw errno(node.gzWriteError);
      var bytes = buffer.slice(offset, offset + length);  // out of the wasm memory, transferable
      if (position < kHeadBytes) keepHead(node, position, bytes);
      node.usedBytes = Math.max(node.usedBytes, position + length);
      node.timestamp = Date.now();
      write(node, FS.getPath(node), position, bytes);
      stats.pageMs += performance.now() - began;
      return length;
    },
    allocate: function(stream, offset, length) {
      var node = stream.node;
      node.usedBytes = Math.max(node.usedBytes, offset + length);
    },
    mmap: function() { throw errno(ENODEV); },
    msync: function() { return 0; },
  };

  // The file as far as `size`: what the disk is known to hold of it.
  function cutTo(node, size) {
    node.usedBytes = size;
    node.gzLanded = Math.min(node.gzLanded, size);
    if (node.gzHead.length > size) node.gzHead = node.gzHead.slice(0, size);
  }

  function keepHead(node, position, bytes) {
    var end = Math.min(kHeadBytes, position + bytes.length);
    if (node.gzHead.length < end) {
      var grown = new Uint8Array(end);
      grown.set(node.gzHead);
      node.gzHead = grown;
    }
    node.gzHead.set(bytes.subarray(0, end - position), position);
  }

  var nodeOps = null;  // a file's node operations, its size changed on disk (made once MEMFS is there)
  function fileNodeOps() {
    if (nodeOps) return nodeOps;
    var memfs = MEMFS.ops_table.file.node;
    nodeOps = {
      getattr: memfs.getattr,
      setattr: function(node, attr) {
        if (attr.size !== undefined) {
          cutTo(node, attr.size);
          send({op: 'truncate', path: FS.getPath(node), size: attr.size});
        }
        var rest = {};
        for (var k in attr) if (k !== 'size') rest[k] = attr[k];
        memfs.setattr(node, rest);
      },
    };
    return nodeOps;
  }

  // Makes a file's node one whose contents live on disk, `head` its first bytes.
  function markOnDisk(node, size, head) {
    node.gzOnDisk = true;
    node.gzHead = head.length > kHeadBytes ? head.slice(0, kHeadBytes) : head;
    node.usedBytes = size;
    node.gzLanded = size;  // of its size, what the worker has said it wrote
    node.contents = null;
    node.node_ops = fileNodeOps();
    node.stream_ops = streamOps;
  }

  function isOnDisk(node) { return !!(node && node.gzOnDisk); }

  function nodeAt(path) {
    try {
      return FS.lookupPath(path).node;
    } catch (e) {
      return null;
    }
  }

  // A file in memory that belongs on disk (a score moved among the recordings, one an earlier build
  // kept in IndexedDB) is written there whole; its memory goes once the disk has it (until then it
  // stays in memory and in IndexedDB, so that a write that fails loses nothing).
  function moveToDisk(node, path) {
    var contents = MEMFS.getFileDataAsTypedArray(node).slice();
    var stamp = node.timestamp;
    node.gzMoving = path;
    var put = send({op: 'put', path: path, data: contents.slice()}, true);
    if (!put) return;
    put.then(function() {
      if (isOnDisk(node) || !node.gzMoving) return;  // made on disk meanwhile, or removed
      if (node.timestamp !== stamp) return moveToDisk(node, node.gzMoving);  // changed meanwhile
      node.gzMoving = null;
      markOnDisk(node, contents.length, contents.subarray(0, Math.min(kHeadBytes, contents.length)).slice());
    }, function(e) {
      node.gzMoving = null;
      console.warn('storage: ' + path + ' stays in IndexedDB: ' + e.message);
    });
  }

  // Every change to the file system that touches a file on disk (or one that now belongs there) is
  // told to the worker.
  function hookFileSystem() {
    var wrap = function(name, after) {
      var original = FS[name];
      FS[name] = function() {
        var before = after.before ? after.before.apply(null, arguments) : undefined;
        var result = original.apply(FS, arguments);
        after.call(null, arguments, result, before);
        return result;
      };
    };
    var openHook = function(args, stream) {
      var node = stream.node, path = FS.getPath(node);
      if (!FS.isFile(node.mode) || isOnDisk(node) || !belongsOnDisk(path)) return;
      if (!ready) return;  // no worker now: the file stays in memory, and in IndexedDB
      if (node.usedBytes > 0) {
        if (!node.gzMoving) moveToDisk(node, path);  // written in memory until the disk has it
        return;
      }
      markOnDisk(node, 0, new Uint8Array(0));
      send({op: 'truncate', path: path, size: 0});  // made on disk, empty
      stream.stream_ops = streamOps;
    };
    wrap('open', openHook);
    wrap('close', function(args) {
      var stream = args[0];
      if (isOnDisk(stream.node)) send({op: 'close', path: FS.getPath(stream.node)});
    });
    var unlinkHook = function(args, result, node) {
      var moving = node && node.gzMoving;
      if (moving) node.gzMoving = null;
      if (isOnDisk(node) || moving) send({op: 'unlink', path: args[0]});
    };
    unlinkHook.before = function(path) { return nodeAt(path); };
    wrap('unlink', unlinkHook);
    wrap('mkdir', function(args) {
      if (belongsOnDisk(args[0] + '/')) send({op: 'mkdir', path: args[0]});
    });
    wrap('rmdir', function(args) {
      if (belongsOnDisk(args[0] + '/')) send({op: 'rmdir', path: args[0]});
    });
    var renameHook = function(args, result, node) {
      var from = args[0], to = args[1];
      if (!node) return;
      if (FS.isDir(node.mode)) {
        if (belongsOnDisk(from + '/') || belongsOnDisk(to + '/')) send({op: 'rename', from: from, to: to, dir: true});
      } else if (isOnDisk(node) || node.gzMoving) {
        if (node.gzMoving) node.gzMoving = to;
        send({op: 'rename', from: from, to: to});
      } else if (FS.isFile(node.mode) && belongsOnDisk(to)) {
        moveToDisk(node, to);
      }
    };
    renameHook.before = function(from) { return nodeAt(from); };
    wrap('rename', renameHook);
  }

  // Starts a worker; resolves once it says it works (posting what waits for it), rejects when it
  // cannot load or does not answer in time.
  function spawn() {
    var w = new Worker('storage-worker.js');
    worker = w;
    w.onmessage = answer;
    var timer = null;
    var failed = new Promise(function(resolve, reject) {
      w.onerror = function(e) {
        e.preventDefault();
        reject(new Error('the storage worker did not start: ' + (e.message || 'no script')));
      };
      timer = setTimeout(function() { reject(new Error('the storage worker did not answer in ' + kStartMs + ' ms')); }, kStartMs);
    });
    var hello = {op: 'supported', seq: ++seq};
    var works = new Promise(function(resolve, reject) { waiting[hello.seq] = {resolve: resolve, reject: reject}; });
    w.postMessage([hello]);
    outstanding = 1;
    return Promise.race([works, failed]).then(function() {
      clearTimeout(timer);
      w.onerror = function(e) {
        e.preventDefault();
        console.warn('storage: the storage worker: ' + e.message);
      };
      ready = true;
      post();
    }, function(e) {
      clearTimeout(timer);
      delete waiting[hello.seq];
      w.terminate();
      if (worker === w) worker = null;
      outstanding = 0;
      throw e;
    });
  }

  // While operations are unanswered the worker is pinged; one that answers no ping is gone.
  function watch() {
    setInterval(function() {
      if (!worker || !ready) return;
      var now = performance.now();
      if (pingSent) {
        if (now - pingSent > kLostMs) lost('answered nothing for ' + (kLostMs / 1000) + ' s');
      } else if (outstanding > 0) {
        pingSent = now;
        worker.postMessage({ping: ++pings});
      }
    }, kPingMs);
  }

  // The worker is gone with what it had not yet done: every file it was writing is cut to what it
  // said it wrote and grows no more; operations waiting for an answer fail; a new worker takes what
  // is still to be posted. Said on the page when a file lost something, or when no worker works.
  function lost(why) {
    console.warn('storage: the storage worker ' + why + '; starting another');
    worker.terminate();
    worker = null;
    ready = false;
    pingSent = 0;
    outstanding = 0;
    var cut = [];
    Object.keys(landing).forEach(function(key) {
      var node = landing[key].node;
      if (!node.gzWriteError) node.gzWriteError = EIO;
      if (node.usedBytes > node.gzLanded && cut.indexOf(node) < 0) {
        console.warn('storage: ' + FS.getPath(node) + ' keeps its first ' + node.gzLanded + ' of ' + node.usedBytes + ' bytes');
        cutTo(node, node.gzLanded);
        cut.push(node);
      }
    });
    outbox = outbox.filter(function(m) { return !(m.op === 'write' && landing[m.seq]); });
    outboxBytes = 0;
    landing = {};
    var dropped = waiting;
    waiting = {};
    Object.keys(dropped).forEach(function(key) { dropped[key].reject(new Error('the storage worker stopped')); });
    if (!started) return;
    if (cut.length) notice(kCutWords);
    spawn().then(function() {
      console.log('storage: another storage worker took over');
    }, function(e) {
      console.warn('storage: ' + e.message + '; recordings\' sound cannot be saved until the page is reloaded');
      dead = true;
      writable = false;
      var left = outbox;
      outbox = [];
      left.forEach(function(m) {
        var w = waiting[m.seq];
        delete waiting[m.seq];
        if (w) w.reject(new Error(kDeadWords[1]));
      });
      notice(kDeadWords);
    });
  }

  function notice(words) {
    console.warn('notice: ' + words.join(' / '));
    if (window.gzNotice) gzNotice(words[0], words[1]);
  }

  // Puts the files the disk holds into the file system (their nodes, sizes and first bytes), and
  // moves there what an earlier build kept in memory. Resolves once done; false without the disk.
  function start() {
    if (typeof Worker === 'undefined' || !navigator.storage || !navigator.storage.getDirectory) {
      return Promise.resolve(false);
    }
    // A worker that cannot load (its script missing offline) or never answers leaves the page with
    // its recordings in IndexedDB rather than never starting.
    writable = true;
    var listed = null;
    try {
      listed = spawn().then(function() {
        watch();
        return send({op: 'list', path: kRoot, read: true}, true);
      });
    } catch (e) {
      listed = Promise.reject(e);
    }
    return listed.then(function(entries) {
      entries.forEach(function(entry) {
        if (entry.dir) {
          FS.mkdirTree(entry.path);
          return;
        }
        FS.mkdirTree(entry.path.slice(0, entry.path.lastIndexOf('/')));
        var node = nodeAt(entry.path);
        if (node && !FS.isFile(node.mode)) return;
        if (!node) node = FS.mknod(entry.path, 0x81b6 /* a file, 0666 */, 0);
        markOnDisk(node, entry.size, entry.head);
        node.timestamp = entry.time;
      });
      hookFileSystem();
      available = true;
      started = true;
      var moved = 0;
      (function walk(path) {
        FS.readdir(path).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var p = path + '/' + name, node = nodeAt(p);
          if (FS.isDir(node.mode)) return walk(p);
          if (FS.isFile(node.mode) && !isOnDisk(node) && belongsOnDisk(p)) {
            moveToDisk(node, p);
            moved++;
          }
        });
      })(kRoot);
      if (moved) console.log('storage: ' + moved + ' recording file(s) moved from IndexedDB to the disk');
      return true;
    }, function(e) {
      console.warn('storage: no Origin Private File System here (' + e.message + '); recordings are kept in IndexedDB');
      writable = false;
      ready = false;
      if (worker) worker.terminate();
      worker = null;
      outbox = [];
      waiting = {};
      return false;
    });
  }

  // Resolves once every change made so far has reached the disk (or is known lost with the worker).
  function flush() {
    if (dead || !available) return Promise.resolve();
    if (!outbox.length && !outstanding) return Promise.resolve();
    return send({op: 'close', path: '/.none', read: true}, true).catch(function() {});
  }

  return {
    start: start,
    flush: flush,
    isOnDisk: isOnDisk,
    available: function() { return available; },
    // True once a write found storage full, until the player deletes something.
    full: function() { return full; },
    deleted: function() { full = false; },
    // A file on disk, whole, as a File (played, downloaded or shared); one in memory as well.
    file: function(path, type) {
      var name = path.slice(path.lastIndexOf('/') + 1);
      if (!isOnDisk(nodeAt(path))) return Promise.resolve(new File([FS.readFile(path)], name, {type: type}));
      return send({op: 'file', path: path, read: true}, true).then(function(file) {
        return new File([file], name, {type: type});
      });
    },
    // This tab stops writing: nothing more reaches the disk; resolves once the disk has let go of
    // every file this tab had open.
    stopWriting: function() {
      if (dead || !available) return Promise.resolve();
      var last = send({op: 'closeAll', read: true}, true);
      writable = false;
      return last.catch(function() {});
    },
    stats: stats,
  };
})();
