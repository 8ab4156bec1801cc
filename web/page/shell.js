// The page around the game: loading with a progress bar, the saved files kept in
// IndexedDB, one playing tab at a time, the first tap (music, fullscreen, landscape),
// the back gesture, the portrait hint, the play-again screen, the saved-game file's
// export and import (asked first, the replaced record kept), the offer of a new
// version, and the scenario runner's contract for tests:
//   index.html?script=URL&seed=N&fresh=1  runs the script at URL (relative to the site)
//   index.html?quality=full|balanced|saver&fps=60|30  the picture's quality and rate, kept
//   index.html?lang=en                    the game's and the page's own texts in English
//   window.planetIdle.view                 the quality and rate chosen and shown
//   <pre id="scenario-result">            "exit N", then the message, when it ends
//   window.planetIdleShots[NAME]           a data URL for each `screenshot NAME.png`
(() => {
  'use strict';
  const BUILD = window.PLANET_IDLE_BUILD;
  const SIZES = JSON.parse('{{SIZES}}');
  const DATA = '/data';
  const DB_NAME = 'planet-idle';
  const DB_STORE = 'files';
  const LOCK = 'planet-idle-game';
  // a saved-game file is its data (at most 3 MiB), a description and a header
  const IMPORT_LIMIT = (3 << 20) + 1024 + 64;

  const params = new URLSearchParams(location.search);
  const scriptUrl = params.get('script');
  const seed = params.get('seed');
  const fresh = params.get('fresh') === '1';
  const $ = (id) => document.getElementById(id);

  // --- the page's own texts --------------------------------------------------------
  //
  // Every text the page itself shows, in Korean (the game's language) and in English;
  // {0}, {1}, ... stand for the pieces put in. The page speaks English when the address
  // asks for it (?lang=en) or the player chose English in the game's options, Korean
  // otherwise. The elements of index.html name their text (data-text, data-label for an
  // aria-label) and hold its Korean form until the page has set them.
  const TEXTS = {
    title: { ko: '플래닛 아이들 - Planet Idle', en: 'Planet Idle' },
    name: { ko: '플래닛 아이들', en: 'Planet Idle' },
    loading: { ko: '불러오는 중…', en: 'Loading…' },
    rotate: { ko: '휴대폰을 가로로 돌려 주세요', en: 'Please turn your phone sideways' },
    menu: { ko: '메뉴', en: 'Menu' },
    export: { ko: '저장 파일 내보내기', en: 'Export the saved game' },
    import: { ko: '저장 파일 가져오기', en: 'Import a saved game' },
    exportReplaced: { ko: '바꾸기 전 기록 내보내기', en: 'Export the record before the import' },
    saved: { ko: '기록이 저장되었습니다.', en: 'Your record has been saved.' },
    again: { ko: '다시 하기', en: 'Play again' },
    otherTab: { ko: '이미 다른 탭에서 게임이 열려 있습니다.', en: 'The game is already open in another tab.' },
    oneTab: {
      ko: '기록이 서로 덮어쓰이지 않도록 한 곳에서만 플레이할 수 있습니다.',
      en: 'It can be played in one place at a time, so that one record does not overwrite the other.',
    },
    retry: { ko: '여기서 플레이하기', en: 'Play here' },
    askWhat: {
      ko: '가져온 기록이 지금 기록을 대신합니다. 지금 기록은 메뉴(⋮)에서 다시 내보낼 수 있도록 보관됩니다.',
      en: 'The imported record replaces the current one. The current record is kept so that it can be exported again from the menu (⋮).',
    },
    askNow: { ko: '지금 기록', en: 'Current record' },
    askFile: { ko: '가져올 파일', en: 'File to import' },
    askNo: { ko: '취소', en: 'Cancel' },
    askYes: { ko: '가져오기', en: 'Import' },
    update: { ko: '새 버전이 준비되었습니다', en: 'A new version is ready' },
    reload: { ko: '새로 고침', en: 'Reload' },
    quality: { ko: '화질', en: 'Quality' },
    qualityFull: { ko: '최고', en: 'Best' },
    qualityBalanced: { ko: '균형', en: 'Balanced' },
    qualitySaver: { ko: '절약', en: 'Saver' },
    fps: { ko: '초당 프레임', en: 'Frames per second' },
    loweredFps: { ko: '기기가 따라오지 못해 초당 프레임을 자동으로 낮췄습니다.', en: 'The device could not keep up, so the frame rate was lowered on its own.' },
    loweredQuality: { ko: '기기가 따라오지 못해 화질을 자동으로 낮췄습니다.', en: 'The device could not keep up, so the quality was lowered on its own.' },
    cannotKeep: {
      ko: '이 브라우저에 진행 상황을 저장할 수 없습니다. 게임은 계속할 수 있지만, 페이지를 닫으면 진행 상황이 사라집니다.',
      en: 'This browser cannot keep your progress. You can go on playing, but the progress is lost when the page is closed.',
    },
    notStarted: { ko: '게임이 아직 시작되지 않아 내보낼 기록이 없습니다.', en: 'The game has not started yet, so there is no record to export.' },
    cannotExport: { ko: '저장 파일을 만들 수 없습니다.', en: 'The saved game cannot be made.' },
    nothingToExport: { ko: '저장 파일을 만들 수 없습니다: 내보낼 기록이 없습니다.', en: 'The saved game cannot be made: there is no record to export.' },
    notNow: { ko: '지금은 가져올 수 없습니다: 게임을 다시 시작한 뒤 가져와 주세요.', en: 'A saved game cannot be imported now: start the game again, then import it.' },
    tooLarge: { ko: '이 파일은 불러올 수 없습니다: 저장 파일이라기엔 너무 큽니다.', en: 'This file cannot be imported: it is too large for a saved game.' },
    refused: { ko: '이 파일은 불러올 수 없습니다. 지금 기록은 그대로입니다. ({0})', en: 'This file cannot be imported. The current record stays as it is. ({0})' },
    imported: {
      ko: '저장 파일을 불러왔습니다. 바꾸기 전 기록은 메뉴(⋮)에서 다시 내보낼 수 있습니다.',
      en: 'The saved game is imported. The record before it can be exported again from the menu (⋮).',
    },
    importedUnkept: {
      ko: '저장 파일을 불러왔습니다. 바꾸기 전 기록은 이 페이지를 닫기 전까지 메뉴(⋮)에서 내보낼 수 있습니다.',
      en: 'The saved game is imported. The record before it can be exported from the menu (⋮) until this page is closed.',
    },
    gold: { ko: '골드', en: 'Gold' },
    stone: { ko: '보석', en: 'Stones' },
    skin: { ko: '가죽', en: 'Leather' },
    dim: { ko: '차원이동', en: 'Warp' },
    stage: { ko: '클리어한 스테이지', en: 'Stages cleared' },
    boss: { ko: '보스 처치', en: 'Bosses' },
    loadFailed: { ko: '게임을 불러오지 못했습니다. 연결을 확인하고 새로 고침해 주세요. ({0})', en: 'The game could not be loaded. Check the connection and reload the page. ({0})' },
    cannotStart: { ko: '이 브라우저에서는 게임을 시작할 수 없습니다. ({0})', en: 'The game cannot start in this browser. ({0})' },
  };
  // the language the page speaks: 'ko' or 'en'
  let language = params.get('lang') === 'en' ? 'en' : 'ko';
  const text = (key, ...pieces) => TEXTS[key][language].replace(/\{(\d+)\}/g, (all, i) => String(pieces[Number(i)]));
  const textChanges = [];
  function showTexts() {
    document.documentElement.lang = language;
    document.title = text('title');
    for (const e of document.querySelectorAll('[data-text]')) e.textContent = text(e.dataset.text);
    for (const e of document.querySelectorAll('[data-label]')) e.setAttribute('aria-label', text(e.dataset.label));
    for (const change of textChanges) change();
  }
  // The game's own choice is kept for the page's next start, so that its first screen
  // already speaks it; the address's choice outranks both.
  const LANGUAGE_KEY = 'planet-idle-language';
  if (!params.get('lang')) {
    try {
      if (localStorage.getItem(LANGUAGE_KEY) === 'en') language = 'en';
    } catch (e) { /* no storage: Korean */ }
  }
  let keptLanguage = null;
  function speak(next) {
    if (next !== 'en' && next !== 'ko') return;
    if (!params.get('lang') && next !== keptLanguage) {
      keptLanguage = next;
      try {
        localStorage.setItem(LANGUAGE_KEY, next);
      } catch (e) { /* asked again next time */ }
    }
    if (next === language) return;
    language = next;
    showTexts();
  }
  // The language the game shows now, looked at when the menu opens and now and then
  // while it runs: the player may have changed it in the game's options.
  let lookedAtLanguage = 0;
  function followTheGame() {
    if (!game || !game._pi_language) return;
    lookedAtLanguage = performance.now();
    speak(game.ccall('pi_language', 'string', [], []));
  }

  const shots = {};
  window.planetIdleShots = shots;
  const logLines = [];
  const api = { ready: false, log: logLines };
  window.planetIdle = api;

  let game = null;        // the running module
  let playing = false;    // the game's frames are running (not ended, not a scenario)

  function say(line) {
    logLines.push(line);
    if (logLines.length > 2000) logLines.splice(0, logLines.length - 2000);
    console.log(line);
  }

  function fail(text) {
    $('loading').hidden = true;
    $('failed-text').textContent = text;
    $('failed').hidden = false;
    say('planet-idle: ' + text);
  }

  let noticeTimer = 0;
  function notice(text, seconds) {
    const n = $('notice');
    n.textContent = text;
    n.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { n.hidden = true; }, (seconds || 6) * 1000);
  }

  // --- loading bar ---------------------------------------------------------------

  const loaded = {};
  function showProgress() {
    let have = 0, want = 0;
    for (const k of Object.keys(SIZES)) {
      want += SIZES[k];
      have += Math.min(loaded[k] || 0, SIZES[k]);
    }
    const share = want ? have / want : 1;
    // the last tenth is the game's own start
    $('loading-fill').style.width = (share * 90).toFixed(1) + '%';
  }

  async function fetchBytes(url, key) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status);
    if (!response.body || !response.body.getReader) {
      const all = new Uint8Array(await response.arrayBuffer());
      loaded[key] = all.length;
      showProgress();
      return all;
    }
    const reader = response.body.getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      total += value.length;
      loaded[key] = total;
      showProgress();
    }
    const all = new Uint8Array(total);
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    return all;
  }

  // The game's code compiles while it downloads (the server must send it as
  // application/wasm); a copy of the stream counts the bytes for the bar. A server
  // that sends another type, or a browser without streaming, gets the whole file
  // compiled once it is in.
  function compileGame(url, key) {
    const counted = fetch(url).then((response) => {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      const copy = response.clone();
      if (copy.body && copy.body.getReader) {
        const reader = copy.body.getReader();
        let total = 0;
        const count = () => reader.read().then(({ done, value }) => {
          if (done) return;
          total += value.length;
          loaded[key] = total;
          showProgress();
          count();
        }).catch(() => {});
        count();
      }
      return response;
    });
    const whole = () => fetchBytes(url, key).then((bytes) => WebAssembly.compile(bytes));
    if (!WebAssembly.compileStreaming) return whole();
    return WebAssembly.compileStreaming(counted).catch((e) => {
      if (e instanceof TypeError || e instanceof WebAssembly.CompileError) {
        say('planet-idle: the game is compiled whole (' + e.message + ')');
        return whole();
      }
      throw e;
    });
  }

  // --- one playing tab -----------------------------------------------------------

  // True when this tab holds the game. The lock is held while the page is shown and let
  // go when it is put away (pagehide): a page kept in the back/forward cache, or one
  // still going away while the next address loads in this tab, must not keep the game
  // from the page the player now looks at.
  // A page of this tab that is still going away lets go within moments, so the lock is
  // waited for a little before the page says another tab plays.
  let letGo = null;
  const LOCK_WAIT_MS = 1500;
  function takeTheGame() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        const waited = new AbortController();
        const timer = setTimeout(() => waited.abort(), LOCK_WAIT_MS);
        navigator.locks.request(LOCK, { signal: waited.signal }, () => {
          clearTimeout(timer);
          resolve(true);
          return new Promise((release) => { letGo = release; });
        }).catch((e) => {
          clearTimeout(timer);
          // without a working lock the page plays, as a browser without locks does
          resolve(!(e && e.name === 'AbortError'));
        });
      });
    }
    // Without locks: ask the other tabs; one that plays answers at once.
    if (!window.BroadcastChannel) return Promise.resolve(true);
    return new Promise((resolve) => {
      const channel = new BroadcastChannel(LOCK);
      let answered = false;
      channel.onmessage = (e) => {
        if (e.data === 'playing?' && playing) channel.postMessage('playing');
        if (e.data === 'playing') { answered = true; resolve(false); }
      };
      channel.postMessage('playing?');
      setTimeout(() => { if (!answered) resolve(true); }, 250);
    });
  }

  // --- storage: /data mirrored to IndexedDB ---------------------------------------
  //
  // Every file of /data is one record keyed by its path. After each frame that wrote
  // a file, the files that changed go to IndexedDB in one transaction, so a tab that
  // is closed or killed at any instant leaves the old set or the new one, never a mix.

  const storage = {
    db: null,
    stored: new Map(),   // path -> bytes as IndexedDB holds them
    dirty: false,
    busy: false,
    again: false,
    failed: false,
    told: false,
    retryAt: 0,
    writes: 0,
  };
  api.storage = storage;

  function openDb() {
    return new Promise((resolve, reject) => {
      let request;
      try {
        request = indexedDB.open(DB_NAME, 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = () => request.result.createObjectStore(DB_STORE);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the store is blocked by another tab'));
    });
  }

  function deleteDb() {
    return new Promise((resolve) => {
      const r = indexedDB.deleteDatabase(DB_NAME);
      r.onsuccess = r.onerror = r.onblocked = () => resolve();
    });
  }

  function readAll(db) {
    return new Promise((resolve, reject) => {
      const files = new Map();
      const tx = db.transaction(DB_STORE, 'readonly');
      const cursor = tx.objectStore(DB_STORE).openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        const path = String(c.key);
        const value = c.value;
        // only files of the data folder, only bytes: anything else is not ours
        if (path.startsWith(DATA + '/') && !path.includes('/../') && value instanceof Uint8Array) {
          files.set(path, value);
        }
        c.continue();
      };
      tx.oncomplete = () => resolve(files);
      tx.onerror = () => reject(tx.error);
    });
  }

  function cannotKeep(why) {
    storage.failed = true;
    say('storage: ' + why);
    if (!storage.told) {
      storage.told = true;
      notice(text('cannotKeep'), 12);
    }
  }

  function mkdirs(FS, dir) {
    let at = '';
    for (const part of dir.split('/').filter(Boolean)) {
      at += '/' + part;
      try { FS.mkdir(at); } catch (e) { /* already there */ }
    }
  }

  // Puts the stored files into /data before the game starts.
  function restoreFiles(FS) {
    mkdirs(FS, DATA);
    for (const [path, bytes] of storage.stored) {
      mkdirs(FS, path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, bytes);
    }
  }

  // Any change to the files marks the folder for the next save to IndexedDB.
  function watchWrites(FS) {
    for (const name of ['write', 'rename', 'unlink', 'rmdir', 'truncate', 'ftruncate', 'mkdir']) {
      const original = FS[name];
      if (typeof original !== 'function') continue;
      FS[name] = function (...args) {
        storage.dirty = true;
        return original.apply(this, args);
      };
    }
  }

  function filesNow(FS) {
    const files = new Map();
    const walk = (dir) => {
      let names = [];
      try { names = FS.readdir(dir); } catch (e) { return; }
      for (const name of names) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path);
        else if (FS.isFile(st.mode)) files.set(path, FS.readFile(path));
      }
    };
    walk(DATA);
    return files;
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // Sends what changed since the last transaction; resolves when it is committed.
  function persist() {
    if (!game || !storage.db || away) return Promise.resolve(false);
    if (storage.busy) {
      storage.again = true;
      return storage.pending;
    }
    if (!storage.dirty) return Promise.resolve(true);
    if (storage.failed && performance.now() < storage.retryAt) return Promise.resolve(false);
    storage.dirty = false;
    const now = filesNow(game.FS);
    const puts = [];
    const deletes = [];
    for (const [path, bytes] of now) if (!sameBytes(bytes, storage.stored.get(path))) puts.push([path, bytes]);
    for (const path of storage.stored.keys()) if (!now.has(path)) deletes.push(path);
    if (puts.length === 0 && deletes.length === 0) return Promise.resolve(true);
    storage.busy = true;
    storage.pending = new Promise((resolve) => {
      let tx;
      try {
        tx = storage.db.transaction(DB_STORE, 'readwrite', { durability: 'strict' });
        const store = tx.objectStore(DB_STORE);
        for (const [path, bytes] of puts) store.put(bytes, path);
        for (const path of deletes) store.delete(path);
      } catch (e) {
        finish(false, e);
        return;
      }
      tx.oncomplete = () => {
        for (const [path, bytes] of puts) storage.stored.set(path, bytes);
        for (const path of deletes) storage.stored.delete(path);
        storage.writes++;
        if (storage.failed) {
          storage.failed = false;
          say('storage: saving works again');
        }
        finish(true);
      };
      tx.onabort = tx.onerror = () => finish(false, tx.error);
      function finish(ok, error) {
        if (!ok) {
          // kept for the next try; a full or refused store is told once
          storage.dirty = true;
          storage.retryAt = performance.now() + 5000;
          cannotKeep(String(error && (error.name || error.message) || error));
        }
        storage.busy = false;
        resolve(ok);
        if (storage.again) {
          storage.again = false;
          persist();
        }
      }
    });
    return storage.pending;
  }
  api.persist = () => {
    storage.dirty = true;
    return persist();
  };

  // --- the picture's resolution, its rate, and the upright phone --------------------
  //
  // The player chooses a quality (full: the device's pixels; balanced: at most 1.5
  // canvas pixels a CSS pixel; saver: one) and a rate (60 or 30 frames a second) in
  // the ⋮ menu or the address (?quality=saver&fps=30); the choice is kept in the
  // page's storage. A canvas of fewer pixels than the device has is scaled up by the
  // browser to fill the screen: the game draws (and its texts are drawn) at the
  // canvas's own pixels. Frames are paced to the rate on the browser's animation
  // frames, and when they do not fit their time the page steps down on its own (the
  // quality first, then the rate), never to more than the player chose.
  const VIEW_KEY = 'planet-idle-view';
  const QUALITIES = ['full', 'balanced', 'saver'];
  const RATES = [60, 30];
  const BALANCED_RATIO = 1.5;
  // frames looked at before a step down, and the share of its time a frame's work may take
  const VIEW_SAMPLES = 90;
  const VIEW_FITS = 0.8;
  const touchDevice = (() => {
    try {
      return window.matchMedia('(pointer: coarse)').matches;
    } catch (e) {
      return false;
    }
  })();

  const view = (() => {
    let kept = {};
    try {
      const v = JSON.parse(localStorage.getItem(VIEW_KEY) || 'null');
      if (v && typeof v === 'object') kept = v;
    } catch (e) { /* nothing kept, or no storage */ }
    const quality = params.get('quality');
    const fps = Number(params.get('fps'));
    return {
      quality: QUALITIES.includes(quality) ? quality : QUALITIES.includes(kept.quality) ? kept.quality : (touchDevice ? 'balanced' : 'full'),
      fps: RATES.includes(fps) ? fps : RATES.includes(kept.fps) ? kept.fps : 60,
      asked: QUALITIES.includes(quality) || RATES.includes(fps),
      steps: 0,     // steps the page took down on its own
      ratio: 0,     // canvas pixels a CSS pixel now
      turned: false,
    };
  })();
  api.view = view;

  function keepView() {
    try {
      localStorage.setItem(VIEW_KEY, JSON.stringify({ quality: view.quality, fps: view.fps }));
    } catch (e) { /* a page without storage asks again next time */ }
  }
  if (view.asked) keepView();

  const ratioOf = (quality) => {
    const device = window.devicePixelRatio || 1;
    if (quality === 'full') return device;
    return Math.min(device, quality === 'balanced' ? BALANCED_RATIO : 1);
  };
  // The quality and rate shown after `steps` steps down from the player's choice: the
  // qualities below it, then 30 frames a second.
  function stepped(steps) {
    const at = QUALITIES.indexOf(view.quality) + steps;
    const last = QUALITIES.length - 1;
    return { quality: QUALITIES[Math.min(at, last)], fps: at > last ? 30 : view.fps };
  }
  const shownView = () => stepped(view.steps);
  function showView() {
    const shown = shownView();
    view.shown = shown.quality;
    view.shownFps = shown.fps;
    const ratio = ratioOf(shown.quality);
    if (ratio !== view.ratio) {
      view.ratio = ratio;
      // SDL reads the ratio again at a resize and sizes the canvas anew
      if (game) window.dispatchEvent(new Event('resize'));
    }
    for (const b of document.querySelectorAll('#menu-panel [data-quality]')) b.setAttribute('aria-pressed', String(b.dataset.quality === view.quality));
    for (const b of document.querySelectorAll('#menu-panel [data-fps]')) b.setAttribute('aria-pressed', String(Number(b.dataset.fps) === view.fps));
    const note = $('view-note');
    if (note) {
      note.hidden = view.steps === 0;
      note.textContent = view.steps === 0 ? '' : text(shown.fps < view.fps ? 'loweredFps' : 'loweredQuality');
    }
  }
  // The next step down that changes what is drawn; false when there is none.
  function stepDown() {
    const now = shownView();
    for (let s = view.steps + 1; s <= QUALITIES.length; ++s) {
      const next = stepped(s);
      if (next.fps !== now.fps || ratioOf(next.quality) !== ratioOf(now.quality)) {
        view.steps = s;
        say(`view: frames do not fit, ${now.quality} ${now.fps} -> ${next.quality} ${next.fps}`);
        showView();
        return true;
      }
    }
    return false;
  }
  function choose(change) {
    Object.assign(view, change);
    view.steps = 0;
    pace.late.length = 0;
    keepView();
    showView();
  }

  // The ⋮ menu's rows of quality and rate.
  function buildViewMenu() {
    const panel = $('menu-panel');
    const style = document.createElement('style');
    style.textContent = `
      #menu-panel .view-row { display: flex; align-items: center; gap: 6px; font-size: 14px; }
      #menu-panel .view-row span { min-width: 64px; }
      #menu-panel .view-row button { padding: 8px 10px; min-width: 52px; opacity: 0.7; }
      #menu-panel .view-row button[aria-pressed=true] { opacity: 1; background: #4a64b8; font-weight: bold; }
      #view-note { max-width: 260px; font-size: 12px; opacity: 0.85; }
      #view-note[hidden] { display: none; }
      @media (pointer: coarse) { #menu-panel .view-row button { min-width: 56px; } }`;
    document.head.appendChild(style);
    // a label or a button's word names its text in the table; a rate is its number
    const row = (label, items) => {
      const r = document.createElement('div');
      r.className = 'view-row';
      r.setAttribute('role', 'group');
      r.dataset.label = label;
      r.setAttribute('aria-label', text(label));
      const name = document.createElement('span');
      name.dataset.text = label;
      name.textContent = text(label);
      r.appendChild(name);
      for (const [attr, value, word, change] of items) {
        const b = document.createElement('button');
        b.dataset[attr] = value;
        if (TEXTS[word]) b.dataset.text = word;
        b.textContent = TEXTS[word] ? text(word) : word;
        b.addEventListener('click', () => choose(change));
        r.appendChild(b);
      }
      panel.appendChild(r);
    };
    row('quality', [['quality', 'full', 'qualityFull', { quality: 'full' }], ['quality', 'balanced', 'qualityBalanced', { quality: 'balanced' }],
      ['quality', 'saver', 'qualitySaver', { quality: 'saver' }]]);
    row('fps', RATES.map((f) => ['fps', String(f), String(f), { fps: f }]));
    const note = document.createElement('div');
    note.id = 'view-note';
    note.hidden = true;
    panel.appendChild(note);
  }

  // Frames at the rate: an animation frame that comes before the frame's time is
  // skipped (a display's frames come a little early or late, hence the slack). A frame
  // is late when its own work takes most of its time, or when it came a display frame
  // or more after its time (the browser's share of the main thread, putting the picture
  // on the screen, did not fit beside it either); when more than a fifth of the frames
  // looked at are late, the page steps down. One long frame (a panel's pictures being
  // painted) is not enough.
  const VIEW_LATE_SHARE = 0.2;
  const pace = { last: -1e9, began: 0, gap: 0, late: [] };
  function frameDue() {
    const now = performance.now();
    if (now - pace.last < 1000 / shownView().fps - 4) return false;
    pace.gap = now - pace.last;
    pace.last = now;
    pace.began = now;
    return true;
  }
  function frameDone() {
    // only play's own frames count: not a scenario's slices, nor a page put away
    if (!playing || away || asking || document.visibilityState !== 'visible') {
      pace.late.length = 0;
      return;
    }
    const budget = 1000 / shownView().fps;
    // the first frame after a pause has no gap worth the name
    const gap = pace.late.length ? pace.gap : 0;
    pace.late.push(performance.now() - pace.began > budget * VIEW_FITS || gap > budget * 1.5);
    if (pace.late.length < VIEW_SAMPLES) return;
    const late = pace.late.filter(Boolean).length;
    pace.late.length = 0;
    if (late > VIEW_SAMPLES * VIEW_LATE_SHARE) stepDown();
  }

  // An upright phone (held so, or its rotation locked) shows the page as it is
  // sideways, turned a quarter clockwise to fill the screen: the game's landscape
  // picture and the page's menu, dialogs and notices with it (the body holds them all,
  // and a turned body is where its fixed children are placed). The browser turns a
  // tap on the page's own buttons itself; a place on the canvas, of a finger or the
  // mouse, is turned back to the canvas's own before the game hears of it, and the
  // places the game tells (locate) are turned onto the screen.
  function turnCanvas() {
    const body = document.body.style;
    const canvas = $('canvas').style;
    view.turned = touchDevice && window.innerHeight > window.innerWidth;
    if (view.turned) {
      body.width = canvas.width = window.innerHeight + 'px';
      body.height = canvas.height = window.innerWidth + 'px';
      body.transformOrigin = '0 0';
      body.transform = `translateX(${window.innerWidth}px) rotate(90deg)`;
    } else {
      body.width = body.height = body.transformOrigin = body.transform = '';
      canvas.width = canvas.height = '';
    }
  }
  const canvasBox = () => Element.prototype.getBoundingClientRect.call($('canvas'));
  // a point of the screen as the canvas's own (its top left at the box's top left)
  function turnBack(x, y) {
    const r = canvasBox();
    return { x: r.left + (y - r.top), y: r.top + (r.right - x) };
  }
  // a box of the canvas's own, from its top left, as the screen shows it
  function boxOnScreen(b) {
    if (!view.turned) return b;
    const r = canvasBox();
    return { x: r.right - r.left - b.y - b.h, y: b.x, w: b.h, h: b.w };
  }
  const turnedEvents = new WeakSet();
  function turnEvent(e) {
    if (!view.turned || turnedEvents.has(e)) return;
    // the game's own listeners hear the turned copy instead
    e.stopImmediatePropagation();
    const canvas = $('canvas');
    const keys = { ctrlKey: e.ctrlKey, shiftKey: e.shiftKey, altKey: e.altKey, metaKey: e.metaKey };
    let copy;
    if (window.TouchEvent && e instanceof TouchEvent) {
      const turn = (list) => Array.from(list, (t) => {
        const p = turnBack(t.clientX, t.clientY);
        return new Touch({ identifier: t.identifier, target: canvas, clientX: p.x, clientY: p.y, screenX: p.x, screenY: p.y,
          pageX: p.x, pageY: p.y, radiusX: t.radiusY, radiusY: t.radiusX, force: t.force });
      });
      copy = new TouchEvent(e.type, { bubbles: true, cancelable: e.cancelable, composed: true, ...keys,
        touches: turn(e.touches), targetTouches: turn(e.targetTouches), changedTouches: turn(e.changedTouches) });
    } else {
      const p = turnBack(e.clientX, e.clientY);
      const init = { bubbles: e.bubbles, cancelable: e.cancelable, composed: true, ...keys, clientX: p.x, clientY: p.y,
        screenX: p.x, screenY: p.y, button: e.button, buttons: e.buttons, relatedTarget: e.relatedTarget,
        movementX: e.movementY, movementY: -e.movementX };
      copy = e instanceof WheelEvent
        ? new WheelEvent(e.type, { ...init, deltaX: e.deltaX, deltaY: e.deltaY, deltaZ: e.deltaZ, deltaMode: e.deltaMode })
        : new MouseEvent(e.type, init);
    }
    turnedEvents.add(copy);
    if (!canvas.dispatchEvent(copy) && e.cancelable) e.preventDefault();
  }
  // before the game's own listeners on the canvas (those listen without capture)
  for (const type of ['mousedown', 'mousemove', 'mouseup', 'mouseenter', 'mouseleave', 'wheel',
    'touchstart', 'touchmove', 'touchend', 'touchcancel']) {
    $('canvas').addEventListener(type, turnEvent, { capture: true, passive: false });
  }
  buildViewMenu();
  turnCanvas();
  showView();
  textChanges.push(showView);

  // --- the page's behaviour --------------------------------------------------------

  function layout() {
    turnCanvas();
    const portrait = window.innerHeight > window.innerWidth;
    // a phone shows the picture turned instead
    $('rotate').hidden = !(portrait && playing && !view.turned);
  }
  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);

  // The game's sound (web/WorkletAudio.cpp) makes its audio context in a gesture of the
  // player's, and resumes it there.
  function startSound() {
    if (game && game.piAudio) game.piAudio.start();
  }

  // The first tap: music may start now, a phone goes fullscreen and landscape, and
  // the browser is asked to keep the saves. A browser grants these only while the
  // player's gesture is active, and a finger's gesture begins when it lifts (pointerup,
  // touchend), not when it lands: pointerdown and touchstart are too early on a phone,
  // and the game cancels touchstart, so no click follows a tap. Whatever was refused
  // is asked for again at the next tap, until it is granted.
  const granted = { screen: false, keep: false };
  let askingScreen = false;
  function onGesture(e) {
    startSound();
    const touch = e.pointerType === 'touch' || e.type === 'touchend';
    const root = document.documentElement;
    if (touch && !granted.screen && !askingScreen && root.requestFullscreen) {
      if (document.fullscreenElement) {
        granted.screen = true;
      } else {
        askingScreen = true;
        let asked;
        try {
          asked = root.requestFullscreen({ navigationUI: 'hide' });
        } catch (why) {
          asked = Promise.reject(why);
        }
        Promise.resolve(asked)
          .then(() => {
            granted.screen = true;
            // a browser without the lock (a desktop, a tablet's setting) keeps the screen as it is
            if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape').catch(() => {});
            return null;
          })
          .catch((why) => say('fullscreen: ' + (why && (why.message || why.name) || why)))
          .finally(() => { askingScreen = false; });
      }
    }
    if (!granted.keep && navigator.storage && navigator.storage.persist) {
      granted.keep = true;
      navigator.storage.persist().then((kept) => say('storage: persistent ' + kept)).catch(() => {});
    }
  }
  for (const type of ['pointerup', 'touchend', 'click', 'keydown']) {
    document.addEventListener(type, onGesture, { capture: true });
  }

  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('selectstart', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());
  document.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });

  // The back gesture opens the game's exit dialog: a history entry of our own stays
  // on top, so leaving the page takes the game's own exit.
  function keepHistoryEntry() {
    if (!history.state || history.state.planetIdle !== 'game') history.pushState({ planetIdle: 'game' }, '');
  }
  window.addEventListener('popstate', () => {
    if (playing && game) game._pi_back();
    keepHistoryEntry();
  });

  function hidden() {
    if (!game) return;
    if (playing) game._pi_set_paused(1);
    persist();
  }
  // Put away (another address in this tab, the back/forward cache): the last files go
  // to the store, then the game is let go, and nothing more is written until the page
  // has it again.
  let away = false;
  // the page asks the player something over the game (an import), and the game waits
  let asking = false;
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') hidden();
    else if (playing && game && !away && !asking) game._pi_set_paused(0);
  });
  window.addEventListener('pagehide', () => {
    hidden();
    if (!letGo) return;
    away = true;
    letGo();
    letGo = null;
  });
  // Back from the back/forward cache: while this page slept another page of the game
  // may have played and saved, so the page plays on only when it gets the game back
  // and the store holds just what this page left there; otherwise it starts again
  // from the store (and then says so when another tab plays).
  window.addEventListener('pageshow', async (e) => {
    if (!e.persisted || !away) return;
    const ours = api.ready && storage.db && (await takeTheGame()) && (await storeIsAsLeft());
    if (!ours) {
      location.reload();
      return;
    }
    away = false;
    if (playing && document.visibilityState === 'visible' && !asking) game._pi_set_paused(0);
  });

  async function storeIsAsLeft() {
    try {
      const now = await readAll(storage.db);
      if (now.size !== storage.stored.size) return false;
      for (const [path, bytes] of now) if (!sameBytes(bytes, storage.stored.get(path))) return false;
      return true;
    } catch (e) {
      return false;
    }
  }

  // --- this build's worker and a new build --------------------------------------------
  //
  // Every open page holds a shared lock named by its build, so that a new build's worker
  // can see that a page of another build is open. Such a worker waits (the old page's
  // files would go from under it), the old page offers the new version, and the worker
  // takes over when the player agrees; a page of the new build lets it take over once
  // the last page of another build has gone.

  const PAGE_LOCK = 'planet-idle-page-';
  let letPageGo = null;
  function holdPageLock() {
    if (letPageGo || !navigator.locks || !navigator.locks.request) return;
    navigator.locks.request(PAGE_LOCK + BUILD, { mode: 'shared' }, () => new Promise((release) => { letPageGo = release; }))
      .catch(() => {});
  }
  holdPageLock();
  window.addEventListener('pagehide', () => {
    if (letPageGo) letPageGo();
    letPageGo = null;
  });
  window.addEventListener('pageshow', (e) => { if (e.persisted) holdPageLock(); });

  // The build a worker holds ('' when it does not say).
  function buildOf(worker) {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      const timer = setTimeout(() => resolve(''), 3000);
      channel.port1.onmessage = (e) => {
        clearTimeout(timer);
        resolve(String((e.data && e.data.build) || ''));
      };
      worker.postMessage({ type: 'build?' }, [channel.port2]);
    });
  }

  let registration = null;
  let offered = false;
  async function lookAtWorkers() {
    if (!registration) return;
    const waiting = registration.waiting;
    const controller = navigator.serviceWorker.controller;
    if (waiting) {
      const build = await buildOf(waiting);
      if (build && build !== BUILD) offerNewVersion();
      else if (build === BUILD) takeOverWhenOthersGo(waiting);
    } else if (controller) {
      // another page's player agreed: this page's build is no longer the worker's
      const build = await buildOf(controller);
      if (build && build !== BUILD) offerNewVersion();
    }
  }

  let waitingForOthers = false;
  async function takeOverWhenOthersGo(worker) {
    if (waitingForOthers || !navigator.locks || !navigator.locks.query) return;
    waitingForOthers = true;
    try {
      const { held = [] } = await navigator.locks.query();
      const others = [...new Set(held.map((l) => l.name).filter((n) => n.startsWith(PAGE_LOCK) && n !== PAGE_LOCK + BUILD))];
      // each exclusive request is granted once every page of that build has let go
      for (const name of others) await navigator.locks.request(name, () => null);
      worker.postMessage({ type: 'take-over' });
    } finally {
      waitingForOthers = false;
    }
  }

  function offerNewVersion() {
    if (offered) return;
    offered = true;
    $('update').hidden = false;
    say('update: a new version is ready');
  }

  $('update-reload').addEventListener('click', async () => {
    $('update-reload').disabled = true;
    if (game && playing) game._pi_set_paused(1);
    await persist();
    const waiting = registration && registration.waiting;
    if (waiting) {
      // the page reloads once the new worker controls it (or after a few seconds anyway)
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, 5000);
        navigator.serviceWorker.addEventListener('controllerchange', () => { clearTimeout(timer); resolve(); }, { once: true });
        waiting.postMessage({ type: 'take-over' });
      });
    }
    location.reload();
  });

  // This build's files for offline starts, fetched once the game runs (or once the page
  // has said another tab plays). The worker is named by the build, so that a page of a
  // new build installs the new worker at once (a worker of the same name would only be
  // looked at again when the browser next gets round to it).
  let registering = false;
  function registerWorker() {
    if (registering || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    registering = true;
    navigator.serviceWorker.register('sw.js?build=' + encodeURIComponent(BUILD.split('/').pop()))
      .then((r) => {
        registration = r;
        r.addEventListener('updatefound', () => {
          const w = r.installing;
          if (w) w.addEventListener('statechange', () => { lookAtWorkers(); });
        });
        navigator.serviceWorker.addEventListener('controllerchange', () => { lookAtWorkers(); });
        return lookAtWorkers();
      })
      .catch((e) => say('service worker: ' + e));
  }

  // --- the saved-game file ---------------------------------------------------------

  // The record an import replaced stays in the store beside the game's files (not in the
  // data folder, so the game never sees it), as a saved-game file the player can export.
  const KEPT = 'kept/replaced.dat';
  let kept = null;  // { bytes, figures }

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function showKept() {
    $('export-replaced').hidden = !kept;
  }

  function readKept(db) {
    return new Promise((resolve) => {
      try {
        const r = db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(KEPT);
        r.onsuccess = () => {
          const v = r.result;
          // only what this page wrote: bytes of a size a saved game may have, and its figures
          const ok = v && v.bytes instanceof Uint8Array && v.bytes.length <= IMPORT_LIMIT && v.figures && typeof v.figures === 'object';
          resolve(ok ? { bytes: v.bytes, figures: v.figures } : null);
        };
        r.onerror = () => resolve(null);
      } catch (e) {
        resolve(null);
      }
    });
  }

  function writeKept(value) {
    return new Promise((resolve) => {
      if (!storage.db) { resolve(false); return; }
      try {
        const tx = storage.db.transaction(DB_STORE, 'readwrite', { durability: 'strict' });
        tx.objectStore(DB_STORE).put(value, KEPT);
        tx.oncomplete = () => resolve(true);
        tx.onabort = tx.onerror = () => resolve(false);
      } catch (e) {
        resolve(false);
      }
    });
  }

  $('menu').addEventListener('click', () => {
    followTheGame();
    $('menu-panel').hidden = !$('menu-panel').hidden;
  });
  $('export').addEventListener('click', () => {
    $('menu-panel').hidden = true;
    if (!game) {
      notice(text('notStarted'));
      return;
    }
    // on the play-again screen the record is the one play left
    const path = playing ? '/tmp/export.dat' : '/tmp/ended.dat';
    if (playing && !game.ccall('pi_export_saved_game', 'number', ['string'], [path])) {
      notice(text('cannotExport'));
      return;
    }
    let bytes;
    try {
      bytes = game.FS.readFile(path);
    } catch (e) {
      notice(text('nothingToExport'));
      return;
    }
    download(bytes, 'planet-idle-save.dat');
  });
  $('export-replaced').addEventListener('click', () => {
    $('menu-panel').hidden = true;
    if (kept) download(kept.bytes, 'planet-idle-save-before-import.dat');
  });
  $('import').addEventListener('click', () => {
    $('menu-panel').hidden = true;
    if (!game || !playing) {
      notice(text('notNow'));
      return;
    }
    $('import-file').value = '';
    $('import-file').click();
  });
  $('import-file').addEventListener('change', async () => {
    const file = $('import-file').files[0];
    if (!file || !game || !playing) return;
    api.importFile(new Uint8Array(await file.slice(0, IMPORT_LIMIT + 1).arrayBuffer()));
  });

  // each also names its text in the table
  const FIGURES = ['gold', 'stone', 'skin', 'dim', 'stage', 'boss'];
  function grouped(figure) {
    try {
      return BigInt(figure).toLocaleString(language === 'en' ? 'en-US' : 'ko-KR');
    } catch (e) {
      return String(figure);
    }
  }
  function fillFigures(id, figures) {
    const list = $(id);
    list.textContent = '';
    for (const key of FIGURES) {
      const row = document.createElement('div');
      row.dataset.figure = key;
      row.textContent = text(key) + ' ' + grouped(figures[key]);
      list.appendChild(row);
    }
  }

  // Asks the player before the file's record replaces the one in play; resolves true
  // when the player agrees. The game waits meanwhile.
  let answer = null;
  let asked = null;  // the figures the open question shows
  function ask(figures) {
    asked = figures;
    fillFigures('ask-now', figures.now);
    fillFigures('ask-file', figures.file);
    $('import-ask').hidden = false;
    asking = true;
    game._pi_set_paused(1);
    return new Promise((resolve) => { answer = resolve; });
  }
  function answered(yes) {
    if (!answer) return;
    $('import-ask').hidden = true;
    asking = false;
    asked = null;
    if (playing && document.visibilityState === 'visible' && !away) game._pi_set_paused(0);
    const a = answer;
    answer = null;
    a(yes);
  }
  textChanges.push(() => {
    if (!asked) return;
    fillFigures('ask-now', asked.now);
    fillFigures('ask-file', asked.file);
  });
  $('ask-yes').addEventListener('click', () => answered(true));
  $('ask-no').addEventListener('click', () => answered(false));

  // Also the tests' way in: bytes of a saved-game file; resolves to '' when its record
  // was taken, 'declined' when the player kept the record in play, else the reason.
  api.importFile = async (bytes) => {
    if (!game || !playing) return 'the game is not running';
    if (answer) return 'already asking';
    if (bytes.length > IMPORT_LIMIT) {
      notice(text('tooLarge'));
      return 'too large';
    }
    const path = '/tmp/import.dat';
    const refused = (why) => {
      notice(text('refused', why));
      return why;
    };
    game.FS.writeFile(path, bytes);
    try {
      let figures;
      try {
        figures = JSON.parse(game.ccall('pi_saved_game_figures', 'string', ['string'], [path]));
      } catch (e) {
        return refused('the game cannot read the file');
      }
      if (figures.error) return refused(String(figures.error));
      if (!(await ask(figures))) return 'declined';
      if (!game || !playing) return 'the game is not running';
      // the record in play is kept before it is replaced
      const before = '/tmp/before-import.dat';
      if (!game.ccall('pi_export_saved_game', 'number', ['string'], [before])) return refused('the record in play cannot be kept');
      const keep = { bytes: game.FS.readFile(before), figures: figures.now };
      const stored = await writeKept(keep);
      kept = keep;
      showKept();
      const why = game.ccall('pi_import_saved_game', 'string', ['string'], [path]);
      if (why) return refused(why);
      notice(text(stored ? 'imported' : 'importedUnkept'), 8);
      return '';
    } finally {
      try { game.FS.unlink(path); } catch (e) { /* gone already */ }
    }
  };

  // --- the game's events -------------------------------------------------------------

  function onGameEvent(event, text) {
    if (event === 'first-frame') {
      $('loading-fill').style.width = '100%';
      $('loading').hidden = true;
      api.firstFrameAt = performance.now();
      // the game's window has named the page by now: the name is said again in the
      // page's language, which the game may have chosen
      followTheGame();
      showTexts();
      layout();
      registerWorker();
    } else if (event === 'ended') {
      playing = false;
      layout();
      persist();
      $('ended').hidden = false;
    } else if (event === 'failed') {
      fail(text);
    } else if (event === 'screenshot') {
      const png = game.FS.readFile('/tmp/frame.png');
      let binary = '';
      for (let i = 0; i < png.length; i += 0x8000) binary += String.fromCharCode.apply(null, png.subarray(i, i + 0x8000));
      shots[text] = 'data:image/png;base64,' + btoa(binary);
    } else if (event === 'scenario-done') {
      persist().then(() => {
        $('scenario-result').textContent = text;
        say(text.trimEnd());
        api.scenarioDone = true;
      });
    }
  }

  $('again').addEventListener('click', () => {
    $('ended').hidden = true;
    playing = true;
    layout();
    game._pi_play_again();
  });

  // --- start ---------------------------------------------------------------------------

  async function start() {
    $('loading-text').textContent = text('loading');
    if (!(await takeTheGame())) {
      $('loading').hidden = true;
      $('other-tab').hidden = false;
      registerWorker();
      return;
    }
    $('other-tab').hidden = true;
    $('loading').hidden = false;
    if (fresh) await deleteDb();
    try {
      storage.db = await openDb();
      storage.stored = await readAll(storage.db);
      kept = await readKept(storage.db);
    } catch (e) {
      storage.db = null;
      cannotKeep(String(e && (e.name || e.message) || e));
    }
    let wasm, regular, bold, scriptText = null;
    try {
      [wasm, regular, bold] = await Promise.all([
        compileGame(BUILD + '/planet-idle.wasm', 'wasm'),
        fetchBytes(BUILD + '/fonts/NanumGothic.ttf', 'regular'),
        fetchBytes(BUILD + '/fonts/NanumGothicBold.ttf', 'bold'),
      ]);
      if (scriptUrl) {
        const r = await fetch(new URL(scriptUrl, location.href));
        if (r.ok) scriptText = await r.text();
      }
    } catch (e) {
      fail(text('loadFailed', e.message));
      return;
    }
    if (scriptUrl && scriptText === null) {
      $('scenario-result').textContent = 'exit 2\ncannot fetch the script ' + scriptUrl + '\n';
      api.scenarioDone = true;
      return;
    }
    const args = [];
    const scriptPath = scriptText === null ? '' : '/run/' + scriptUrl.split('/').pop().replace(/[^A-Za-z0-9._-]/g, '_');
    if (scriptPath) args.push('--script', scriptPath);
    // ?renderer=software|gl|auto (auto: the faster one for this browser)
    if (params.get('renderer')) args.push('--renderer', params.get('renderer'));
    // ?hold=MS: how long a scene may keep its last frame while its pictures are made
    if (params.get('hold')) args.push('--hold-limit', String(parseInt(params.get('hold'), 10) || 0));
    if (params.get('lang')) args.push('--lang', params.get('lang') === 'en' ? 'en' : 'ko');
    if (seed !== null) args.push('--seed', String(parseInt(seed, 10) || 0));
    else if (scriptText !== null) args.push('--seed', '1');
    playing = scriptText === null;
    if (playing) {
      keepHistoryEntry();
      $('menu').hidden = false;
      showKept();
    }
    const moduleConfig = {
      canvas: $('canvas'),
      arguments: args,
      // the module compiled as it arrived
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm))
          .catch((e) => fail(text('cannotStart', e)));
        return {};
      },
      locateFile: (f) => BUILD + '/' + f,
      print: say,
      printErr: say,
      onGameEvent,
      preRun: [(m) => {
        const FS = m.FS;
        mkdirs(FS, '/fonts');
        FS.writeFile('/fonts/NanumGothic.ttf', regular);
        FS.writeFile('/fonts/NanumGothicBold.ttf', bold);
        if (scriptText !== null) {
          mkdirs(FS, '/run');
          FS.writeFile(scriptPath, scriptText);
        }
        restoreFiles(FS);
        watchWrites(FS);
      }],
      // read at each resize: a zoom of the page changes the device's ratio too
      pixelRatio: () => (view.ratio = ratioOf(shownView().quality)),
      canvasTurned: () => view.turned,
      preMainLoop: frameDue,
      postMainLoop: () => {
        frameDone();
        if (storage.dirty) persist();
        if (performance.now() - lookedAtLanguage > 1000) followTheGame();
      },
    };
    try {
      game = await createPlanetIdle(moduleConfig);
    } catch (e) {
      fail(text('cannotStart', e));
      return;
    }
    api.module = game;
    api.read = (lhs) => game.ccall('pi_read', 'string', ['string'], [lhs]);
    api.locate = (name) => {
      const s = game.ccall('pi_locate', 'string', ['string'], [name]);
      return s ? boxOnScreen(JSON.parse(s)) : null;
    };
    // the same box in the canvas's own CSS pixels, turned or not
    api.locateOnCanvas = (name) => {
      const s = game.ccall('pi_locate', 'string', ['string'], [name]);
      return s ? JSON.parse(s) : null;
    };
    api.ready = true;
  }

  $('retry').addEventListener('click', () => { start(); });
  showTexts();
  start();
})();
