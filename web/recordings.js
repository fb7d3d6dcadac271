// The page's publishing page: the recordings in /data/recordings/, newest first, listed from their
// manifests, each with its date, length, downloads of its score and sound (and transcription and MIDI
// file), a share and a delete; a file is read from storage only when it is downloaded or shared, and
// named by the recording's date and song. Under the list, what storage holds.
'use strict';

var gzRecordings = (function() {
  var kFolder = '/data/recordings';
  var kTypes = {musicxml: 'application/vnd.recordare.musicxml+xml', wav: 'audio/wav', mid: 'audio/midi'};
  // A downloaded file's name: the recording's folder (its date and time), its song, then this.
  var kEndings = {score: '.musicxml', audio: '.wav', transcription: '-transcription.musicxml', midi: '-performance.mid'};
  var kUntitled = '录音 ';  // the transcription's title when no song was taught
  var kConfirmMs = 3000;  // a delete asks for a second tap within this long
  var kFullBytes = 4 * 1048576;  // storage left under which the list says it is full (a recording's 20 s)
  var overlay = null, list = null;

  function el(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function typeOf(name) { return kTypes[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream'; }

  function readManifest(folder) {
    try {
      return JSON.parse(FS.readFile(folder + '/manifest.json', {encoding: 'utf8'}));
    } catch (e) {
      return {};  // a folder without a readable manifest still lists its files
    }
  }

  function filesIn(folder) {
    return FS.readdir(folder).filter(function(n) { return n !== '.' && n !== '..' && n !== 'manifest.json'; });
  }

  // Every recording, newest first: folder names are their date and time ("20261225-085459", "-2" ...).
  function recordings() {
    var names;
    try {
      names = FS.readdir(kFolder);
    } catch (e) {
      return [];
    }
    return names.filter(function(n) { return /^\d{8}-\d{6}/.test(n) && FS.isDir(FS.stat(kFolder + '/' + n).mode); })
        .sort().reverse().map(function(name) {
          var folder = kFolder + '/' + name;
          var manifest = readManifest(folder);
          var files = filesIn(folder);
          var named = function(key, test) {
            var n = manifest[key];
            if (n && files.indexOf(n) >= 0) return n;
            return files.filter(test)[0] || null;
          };
          return {
            name: name,
            folder: folder,
            seconds: typeof manifest.duration === 'number' ? manifest.duration : null,
            score: named('score', function(n) { return /\.musicxml$/.test(n) && !/-transcription\.musicxml$/.test(n); }),
            audio: named('audio', function(n) { return /\.wav$/.test(n); }),
            transcription: named('transcription', function(n) { return /-transcription\.musicxml$/.test(n); }),
            midi: named('midi', function(n) { return /\.mid$/.test(n); }),
          };
        });
  }

  function when(name) {
    var m = /^(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)/.exec(name);
    return m[1] + '-' + m[2] + '-' + m[3] + ' ' + m[4] + ':' + m[5] + ':' + m[6];
  }

  function length(seconds) {
    if (seconds === null) return '';
    return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
  }

  var songs = {};  // folder name -> the song taught while it was recorded ('' for none), once read

  // The song's title from the transcription's work title, read the first time a file is given out.
  function songOf(rec) {
    if (songs[rec.name] !== undefined || !rec.transcription) return Promise.resolve(songs[rec.name] || '');
    return gzStorage.file(rec.folder + '/' + rec.transcription).then(function(file) {
      return file.slice(0, 4096).text();
    }).then(function(xml) {
      var m = /<work-title>([^<]*)<\/work-title>/.exec(xml);
      var title = m ? m[1].replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
                         .replace(/&amp;/g, '&') : '';
      songs[rec.name] = title.indexOf(kUntitled) === 0 ? '' : title.replace(/[\\/:*?"<>|\u0000-\u001f]/g, '_').trim();
      return songs[rec.name];
    }, function() { return ''; });
  }

  function nameFor(rec, kind, song) { return rec.name + (song ? ' ' + song : '') + kEndings[kind]; }

  // The file of `kind`, whole from storage, under its download name.
  function fileOf(rec, kind) {
    var stored = rec[kind];
    return Promise.all([songOf(rec), gzStorage.file(rec.folder + '/' + stored, typeOf(stored))]).then(function(got) {
      return new File([got[1]], nameFor(rec, kind, got[0]), {type: typeOf(stored)});
    });
  }

  function unreadable(rec, e) {
    gzToast('无法读取录音 ' + when(rec.name));
    console.warn('recordings: cannot read ' + rec.folder + ': ' + (e && e.message));
  }

  function download(rec, kind) {
    fileOf(rec, kind).then(function(file) {
      var url = URL.createObjectURL(file);
      var a = el('a');
      a.href = url;
      a.download = file.name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    }, function(e) { unreadable(rec, e); });
  }

  function canShareFiles() {
    try {
      return !!(navigator.canShare && navigator.share &&
                navigator.canShare({files: [new File([''], 'a.wav', {type: 'audio/wav'})]}));
    } catch (e) {
      return false;
    }
  }

  function share(rec) {
    var kinds = ['score', 'audio'].filter(function(k) { return rec[k]; });
    Promise.all(kinds.map(function(k) { return fileOf(rec, k); })).then(function(files) {
      if (!navigator.canShare({files: files})) {
        gzToast('这些文件无法分享');
        return;
      }
      navigator.share({files: files, title: '古筝录音 ' + when(rec.name)}).catch(function(e) {
        if (e.name !== 'AbortError') gzToast('分享失败：' + e.message);
      });
    }, function(e) { unreadable(rec, e); });
  }

  function remove(rec) {
    try {
      filesIn(rec.folder).concat(['manifest.json']).forEach(function(n) {
        try { FS.unlink(rec.folder + '/' + n); } catch (e) { /* a folder without a manifest */ }
      });
      FS.rmdir(rec.folder);
    } catch (e) {
      gzToast('无法删除录音 ' + when(rec.name));
      console.warn('recordings: cannot delete ' + rec.folder + ': ' + e);
    }
    gzStreamedFiles.deleted();
    gzStorage.flush();
    render();
  }

  function button(text, className, onClick) {
    var b = el('button', className, text);
    b.type = 'button';
    b.addEventListener('click', onClick);
    return b;
  }

  function row(rec, sharing) {
    var li = el('li', 'rec');
    li.dataset.folder = rec.name;
    var info = el('div', 'rec-info');
    info.appendChild(el('span', 'rec-when', when(rec.name)));
    info.appendChild(el('span', 'rec-length', length(rec.seconds)));
    li.appendChild(info);
    var actions = el('div', 'rec-actions');
    [['score', '乐谱'], ['audio', '声音'], ['transcription', '转写谱'], ['midi', 'MIDI']].forEach(function(kind) {
      var name = rec[kind[0]];
      if (name) actions.appendChild(button(kind[1], 'rec-' + kind[0], function() { download(rec, kind[0]); }));
    });
    if (sharing && (rec.score || rec.audio)) actions.appendChild(button('分享', 'rec-share', function() { share(rec); }));
    var del = button('删除', 'rec-delete', function() {
      if (del.classList.contains('confirm')) return remove(rec);
      del.classList.add('confirm');
      del.textContent = '确认删除';
      setTimeout(function() {
        del.classList.remove('confirm');
        del.textContent = '删除';
      }, kConfirmMs);
    });
    actions.appendChild(del);
    li.appendChild(actions);
    return li;
  }

  function render() {
    if (!list) return;
    list.textContent = '';
    var all = recordings();
    var sharing = canShareFiles();
    all.forEach(function(rec) { list.appendChild(row(rec, sharing)); });
    if (!all.length) list.appendChild(el('li', 'rec-empty', '还没有录音。点“录音”开始，再点一次结束。'));
    showUsage(all);
  }

  function megabytes(bytes) { return (bytes / 1048576).toFixed(bytes < 10485760 ? 1 : 0) + ' MB'; }

  // Bytes the recordings' files take, from their sizes (nothing is read).
  function recordingsBytes(all) {
    var bytes = 0;
    all.forEach(function(rec) {
      filesIn(rec.folder).concat(['manifest.json']).forEach(function(n) {
        try { bytes += FS.stat(rec.folder + '/' + n).size; } catch (e) { /* no manifest */ }
      });
    });
    return bytes;
  }

  function showUsage(all) {
    var line = document.getElementById('recordings-usage');
    if (!line) return;
    var recorded = '录音共 ' + megabytes(recordingsBytes(all));
    gzStorage.usage().then(function(estimate) {
      var known = estimate && typeof estimate.usage === 'number';
      var full = gzStreamedFiles.full() || (known && estimate.quota && estimate.quota - estimate.usage < kFullBytes);
      line.textContent = recorded + (known ? '，本页共用存储 ' + megabytes(estimate.usage) : '') +
                         (known && estimate.quota ? '（上限 ' + megabytes(estimate.quota) + '）' : '') +
                         (full ? '：存储空间已满，请删除不需要的录音' : '');
      line.classList.toggle('full', !!full);
    });
  }

  function isOpen() { return !!overlay && !overlay.hidden; }

  function open() {
    if (!overlay) return;
    render();
    if (overlay.hidden) gzAppToast.repeatOnOpen();
    overlay.hidden = false;
  }

  // True when it was open.
  function close() {
    if (!isOpen()) return false;
    overlay.hidden = true;
    return true;
  }

  // The button is shown only over the idle board (the app says when), never over another scene's
  // buttons or a lesson's stop tab.
  function showButton(shown) {
    var button = document.getElementById('recordings-button');
    if (button) button.hidden = !shown;
  }

  document.addEventListener('DOMContentLoaded', function() {
    overlay = document.getElementById('recordings');
    list = document.getElementById('recordings-list');
    document.getElementById('recordings-button').addEventListener('click', open);
    document.getElementById('recordings-close').addEventListener('click', close);
  });
  // Escape closes the list before the app sees it as its back key (registered before the app's
  // handlers; the app acts on the key's release, which is kept from it too).
  var escapeClosed = false;
  window.addEventListener('keydown', function(e) {
    if (e.key !== 'Escape' || !(close() || escapeClosed)) return;
    escapeClosed = true;
    e.stopImmediatePropagation();
  }, true);
  window.addEventListener('keyup', function(e) {
    if (e.key !== 'Escape' || !escapeClosed) return;
    escapeClosed = false;
    e.stopImmediatePropagation();
  }, true);

  return {open: open, close: close, isOpen: isOpen, recordings: recordings, showButton: showButton};
})();

// The page's notice line: each notice for `ms`, the newest at the bottom, at most three at once.
var gzPageNotices = (function() {
  var kMost = 3;
  function show(text, ms) {
    var line = document.getElementById('page-toast');
    if (!line) return;
    var item = document.createElement('div');
    item.textContent = text;
    line.appendChild(item);
    while (line.children.length > kMost) line.firstChild.remove();
    setTimeout(function() { item.remove(); }, ms);
  }
  return {show: show};
})();

// A notice of the page's: the app's toast over the scene, or the page's own over the list of recordings.
function gzToast(text) {
  console.warn('notice: ' + text);
  if (!gzRecordings.isOpen() && Module.calledRun) {
    Module.ccall('gz_web_toast', null, ['string'], [text]);
    return;
  }
  gzPageNotices.show(text, 2500);
}

// The app's own notice as it is drawn on the canvas (2.5 s): the page shows it too while the list of
// recordings covers the canvas, also one shown just before the list opened (a recording's "saved").
function gzAppToast(text) {
  gzAppToast.last = {text: text, at: performance.now()};
  if (gzRecordings.isOpen()) gzPageNotices.show(text, gzAppToast.kShownMs);
}
gzAppToast.kShownMs = 2500;
gzAppToast.repeatOnOpen = function() {
  var last = gzAppToast.last;
  var left = last ? gzAppToast.kShownMs - (performance.now() - last.at) : 0;
  if (left > 300) gzPageNotices.show(last.text, left);
};
