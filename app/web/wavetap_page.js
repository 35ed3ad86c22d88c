// The page's half of the browser platform, linked into wavetap.js as a JavaScript library.
//
// Saves: SDL's preference folders on the web lie under /libsdl, which is mounted on IndexedDB.
// The game writes a save as on the desktop (temporary file, flush, rename over the old one); each
// rename into the folder starts one FS.syncfs, which writes every change of the folder in one
// IndexedDB transaction, so IndexedDB holds the old save or the new one, never a mix. One sync
// runs at a time; renames during it run one more after it.
mergeInto(LibraryManager.library, {
  $wavetapSaves: {
    root: '/libsdl',
    busy: false,
    again: false,
    sync: function() {
      if (wavetapSaves.busy) {
        wavetapSaves.again = true;
        return;
      }
      wavetapSaves.busy = true;
      wavetapSaves.again = false;
      FS.syncfs(false, function(err) {
        wavetapSaves.busy = false;
        if (err) console.warn('wavetap: the save did not reach IndexedDB: ' + err);
        if (wavetapSaves.again) {
          wavetapSaves.sync();
        } else if (Module['onSavesSettled']) {
          Module['onSavesSettled'](!err);
        }
      });
    },
    // Whether every save so far has reached IndexedDB (the page's tests wait for it).
    settled: function() {
      return !wavetapSaves.busy && !wavetapSaves.again;
    },
    // IDBFS's write of the folder's changes, all in one transaction, with the all-or-nothing kept:
    // the toolchain's own version goes on after a failed entry (and keeps a failed request from
    // aborting the transaction), so IndexedDB could be left with half of a save. Here the first
    // failure aborts the transaction and nothing of the sync is kept.
    reconcile: function(src, dst, callback) {
      var create = Object.keys(src.entries).filter(function(path) {
        var a = src.entries[path], b = dst.entries[path];
        return !b || a['timestamp'].getTime() != b['timestamp'].getTime();
      });
      var remove = Object.keys(dst.entries).filter(function(path) { return !src.entries[path]; });
      if (!create.length && !remove.length) return callback(null);
      var db = src.type === 'remote' ? src.db : dst.db;
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var failed = null;
      function step(err) {
        if (!err || failed) return;
        failed = err;
        try { transaction.abort(); } catch (e) {}
      }
      transaction.oncomplete = function() { callback(failed); };
      transaction.onabort = function() { callback(failed || transaction.error || 'IndexedDB transaction aborted'); };
      // Folders before the files in them; files removed before their folders.
      create.sort().forEach(function(path) {
        if (failed) return;
        if (dst.type === 'local') {
          IDBFS.loadRemoteEntry(store, path, function(err, entry) {
            if (err) return step(err);
            IDBFS.storeLocalEntry(path, entry, step);
          });
        } else {
          IDBFS.loadLocalEntry(path, function(err, entry) {
            if (err) return step(err);
            try {
              var req = store.put(entry, path);
              req.onerror = function(e) { step(req.error || 'put failed'); };
            } catch (e) {
              step(e);
            }
          });
        }
      });
      remove.sort().reverse().forEach(function(path) {
        if (failed) return;
        if (dst.type === 'local') {
          IDBFS.removeLocalEntry(path, step);
        } else {
          try {
            var req = store.delete(path);
            req.onerror = function() { step(req.error || 'delete failed'); };
          } catch (e) {
            step(e);
          }
        }
      });
    },
  },

  // Sound: browsers start a page's audio only from the player's hand. SDL opens its AudioContext
  // suspended and resumes it at the first touchstart, once; but a touchstart is no permission to
  // play (a phone's browser takes the tap's end), so that try fails and the sound never starts.
  // Every tap, click or key that ends while the sound is not running resumes it here: the first
  // touch starts it, and a phone that stopped it (a call, the page in the background) gets it
  // back at the next touch.
  $wavetapSound: {
    listen: function() {
      function resume() {
        var sdl = Module['SDL2'], context = sdl && sdl.audioContext;
        if (context && context.state !== 'running' && context.state !== 'closed') {
          context.resume().catch(function() {});
        }
      }
      ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, { capture: true, passive: true });
      });
    },
  },

  // One tab of the game keeps the save: the desktop's lock on the data folder, as the browser's
  // lock between the pages of one site, taken before the game starts and held while the page
  // lives (the browser lets it go when the tab closes or crashes). A second tab plays on without
  // saving and says so at its start; nothing it does reaches IndexedDB. A browser without the
  // Web Locks API (an old one, or a page not served from https:// or localhost) cannot tell its
  // tabs apart: every tab saves there, as before, and the console says so.
  $wavetapClaim: {
    name: 'wavetap-save',
    take: function(done) {
      var answered = false;
      function answer(held) {
        if (answered) return;
        answered = true;
        done(held);
      }
      if (!navigator.locks || typeof navigator.locks.request !== 'function') {
        console.warn('wavetap: this browser has no Web Locks: two tabs of the game would each ' +
                     'write the save, and the last one wins');
        return answer(true);
      }
      navigator.locks.request(wavetapClaim.name, { ifAvailable: true }, function(lock) {
        answer(!!lock);
        if (lock) return new Promise(function() {});  // held until the page goes
      }).catch(function(e) {
        console.warn('wavetap: the save could not be claimed for this tab (' + e + '): it saves ' +
                     'as if it were the only one');
        answer(true);
      });
    },
  },

  wavetap_page_mount_saves_then_start__deps: ['$wavetapSaves', '$wavetapSound', '$wavetapClaim',
                                              '$IDBFS', '$FS', 'wavetap_start',
                                              'wavetap_hidden', 'wavetap_shown', 'wavetap_back',
                                              '$autoResumeAudioContext', '$dynCall'],
  wavetap_page_mount_saves_then_start: function() {
    var root = wavetapSaves.root;
    IDBFS.reconcile = wavetapSaves.reconcile;
    FS.mkdirTree(root);
    FS.mount(IDBFS, {}, root);
    Module['savesSettled'] = wavetapSaves.settled;

    // Ask the browser not to clear the saves when it runs short of space.
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function(kept) {
        if (!kept) console.info('wavetap: the browser may clear the saves when space runs short');
      }, function() {});
    }

    // Hidden is the phone's going to the background: pause and save while the page still runs.
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') _wavetap_hidden(); else _wavetap_shown();
    });
    window.addEventListener('pagehide', function() { _wavetap_hidden(); });
    window.addEventListener('pageshow', function() { _wavetap_shown(); });

    // The back gesture: an entry of our own on the history stack, taken again at the next touch
    // (browsers skip entries added without the player's hand), turns a back into the back key.
    var guarded = false;
    function guard() {
      if (guarded) return;
      history.pushState({ wavetap: true }, '');
      guarded = true;
    }
    window.addEventListener('popstate', function() {
      guarded = false;
      _wavetap_back();
      guard();
    });
    ['touchstart', 'mousedown', 'keydown'].forEach(function(type) {
      window.addEventListener(type, guard, { capture: true, passive: true });
    });

    wavetapSound.listen();

    // The autoplayer's page keeps its save in a scratch folder of its own: it claims nothing.
    var bot = /[?&]bot(=|&|$)/.test(location.search) ? 1 : 0;
    function claimed(held) {
      Module['holdsSave'] = held;
      // The first read of the folder comes before the game: it must find the save file.
      FS.syncfs(true, function(err) {
        if (err) console.warn('wavetap: the saves could not be read from IndexedDB: ' + err);
        var watched = root + '/';
        var rename = FS.rename;
        FS.rename = function(from, to) {
          rename(from, to);
          if (held && String(to).indexOf(watched) === 0) wavetapSaves.sync();
        };
        _wavetap_start(bot, held ? 1 : 0);
      });
    }
    if (bot) claimed(true); else wavetapClaim.take(claimed);
  },

  // A phone's browser on Android is the platform whose device buzzes (the others' browsers have no
  // vibration or, on a desktop, nothing to shake).
  wavetap_page_is_android: function() {
    return /Android/i.test(navigator.userAgent) && !!navigator.vibrate ? 1 : 0;
  },

  wavetap_page_vibrate: function(ms) {
    if (navigator.vibrate) navigator.vibrate(ms);
  },

  wavetap_page_state: function(state, detail) {
    var s = UTF8ToString(state), d = UTF8ToString(detail);
    if (Module['onGameState']) Module['onGameState'](s, d);
  },
});
