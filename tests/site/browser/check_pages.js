#!/usr/bin/env node
// Drives headless Chromium over the generated default site, through the DevTools protocol
// on a pipe (no npm packages): menus open their layers and pictures, objects show their
// pictures and texts, the catalogue's object link is followed, no script or console error,
// and a phone-sized screen needs no horizontal scrolling. Screenshots go to --out.
//
//   node check_pages.js --chromium /usr/bin/chromium --out DIR \
//        --page catalogue=SITE/index.html --page advertising=http://127.0.0.1:PORT/reklama.html \
//        [--expect "catalogue=Вази:Ваза,Кана"] [--object-texts "catalogue=Ваза:горе\nдолу|текст"]
//        [--shows catalogue=FILE.json]
//
// --expect KIND=BUTTON:OBJECT,OBJECT... : the menu button labelled BUTTON opens a layer that
// shows exactly these objects, in this order (may be given more than once).
// --object-texts KIND=OBJECT:PICTURE TEXT|MAIN TEXT : the object named OBJECT shows these
// texts, its picture text over the picture; "\n" in either stands for a line break.
// --shows KIND=FILE : what the page must show, whatever the texts hold:
//   {"buttons": [{"label", "text", "objects": [{"pictureHtml", "text"}, ...]}, ...]}
// with the buttons in page order, each with its objects in layer order: the button's
// label, the text it shows, and for each object the markup of its picture text and the
// text it shows.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function parseArgs(argv) {
  const opts = { chromium: '/usr/bin/chromium', out: '.', pages: [], expect: [], texts: [], shows: [] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--chromium') opts.chromium = argv[++i];
    else if (a === '--out') opts.out = argv[++i];
    else if (a === '--page') {
      const [kind, file] = argv[++i].split(/=(.*)/s);
      // A page served over HTTP is checked where it is served.
      opts.pages.push({ kind, file: /^https?:\/\//.test(file) ? file : path.resolve(file) });
    } else if (a === '--expect') {
      const [kind, rest] = argv[++i].split(/=(.*)/s);
      const [button, objects] = rest.split(/:(.*)/s);
      opts.expect.push({ kind, button, objects: objects ? objects.split(',') : [] });
    } else if (a === '--object-texts') {
      const [kind, rest] = argv[++i].split(/=(.*)/s);
      const [object, texts] = rest.split(/:(.*)/s);
      const [pictureText, text] = texts.split('|').map(t => t.replace(/\\n/g, '\n'));
      opts.texts.push({ kind, object, pictureText, text });
    } else if (a === '--shows') {
      const [kind, file] = argv[++i].split(/=(.*)/s);
      opts.shows.push({ kind, shown: JSON.parse(fs.readFileSync(file, 'utf8')) });
    } else throw new Error('unknown argument ' + a);
  }
  return opts;
}

// One browser, spoken to over --remote-debugging-pipe: JSON messages ended by a NUL byte.
class Browser {
  constructor(executable, profile) {
    this.nextId = 0;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = '';
    this.proc = spawn(executable, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check',
      '--disable-dev-shm-usage', '--mute-audio', '--remote-debugging-pipe',
      // The object links open tabs; the page under test must not be slowed as a background tab.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows',
      '--user-data-dir=' + profile, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.proc.stderr.on('data', d => { this.stderr += d; });
    this.proc.on('exit', code => {
      for (const p of this.pending.values()) p.reject(new Error('chromium exited (' + code + ')\n' + this.stderr.slice(-2000)));
      this.pending.clear();
    });
    let buffer = Buffer.alloc(0);
    this.proc.stdio[4].on('data', chunk => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const p = this.pending.get(message.id);
      if (!p) return;
      this.pending.delete(message.id);
      if (message.error) p.reject(new Error(p.method + ': ' + message.error.message));
      else p.resolve(message.result);
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  send(method, params = {}, sessionId) {
    const id = ++this.nextId;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  // Resolves with the first event for which `match` returns true.
  waitFor(match, timeoutMs, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { this.listeners.delete(listener); reject(new Error('timed out waiting for ' + what)); }, timeoutMs);
      const listener = message => {
        if (!match(message)) return;
        clearTimeout(timer);
        this.listeners.delete(listener);
        resolve(message);
      };
      this.listeners.add(listener);
    });
  }

  close() {
    try { this.proc.stdio[3].write(JSON.stringify({ id: ++this.nextId, method: 'Browser.close' }) + '\0'); } catch (e) { /* gone */ }
    setTimeout(() => { try { this.proc.kill('SIGKILL'); } catch (e) { /* gone */ } }, 3000).unref();
  }
}

// A tab with the page's problems collected.
class Tab {
  static async open(browser) {
    const tab = new Tab();
    tab.browser = browser;
    tab.problems = [];
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    tab.targetId = targetId;
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    tab.session = sessionId;
    browser.listeners.add(m => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.exceptionThrown') {
        const d = m.params.exceptionDetails;
        tab.problems.push('script error: ' + ((d.exception && d.exception.description) || d.text));
      } else if (m.method === 'Runtime.consoleAPICalled' && (m.params.type === 'error' || m.params.type === 'assert')) {
        tab.problems.push('console.' + m.params.type + ': ' + m.params.args.map(a => a.value !== undefined ? a.value : a.description).join(' '));
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error'
                 // Over HTTP the browser asks for an icon the site never had.
                 && !/\/favicon\.ico$/.test(m.params.entry.url || '')) {
        tab.problems.push('console error: ' + m.params.entry.text + (m.params.entry.url ? ' (' + m.params.entry.url + ')' : ''));
      }
    });
    for (const domain of ['Page', 'Runtime', 'Log']) await tab.send(domain + '.enable');
    await tab.send('Page.bringToFront');
    return tab;
  }

  send(method, params) { return this.browser.send(method, params, this.session); }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error('evaluate failed: ' + (r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text) + '\n' + expression);
    return r.result.value;
  }

  async viewport(width, height, mobile) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
  }

  async load(url) {
    const loaded = this.browser.waitFor(m => m.sessionId === this.session && m.method === 'Page.loadEventFired', 20000, 'load of ' + url);
    await this.send('Page.navigate', { url });
    await loaded;
  }

  // Presses the element as a user would: scrolled into view, mouse down and up at its centre.
  async press(selector) {
    const box = await this.evaluate(`(() => {
      const e = document.querySelector(${JSON.stringify(selector)});
      if (!e) return null;
      e.scrollIntoView({ block: 'center', behavior: 'instant' });
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    })()`);
    if (!box || box.w === 0 || box.h === 0) throw new Error('nothing visible to press: ' + selector);
    const at = { x: box.x, y: box.y, button: 'left', clickCount: 1 };
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: at.x, y: at.y });
    await this.send('Input.dispatchMouseEvent', Object.assign({ type: 'mousePressed' }, at));
    await this.send('Input.dispatchMouseEvent', Object.assign({ type: 'mouseReleased' }, at));
  }

  async screenshot(file, fullPage) {
    let params = { format: 'png' };
    if (fullPage) {
      const m = await this.send('Page.getLayoutMetrics');
      const size = m.cssContentSize || m.contentSize;
      params = { format: 'png', captureBeyondViewport: true, clip: { x: 0, y: 0, width: size.width, height: size.height, scale: 1 } };
    }
    const { data } = await this.send('Page.captureScreenshot', params);
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }
}

class Failure extends Error {}
function check(condition, message) { if (!condition) throw new Failure(message); }

// The state the page shows, read in one go.
const STATE = `(() => {
  const shown = e => !!e && getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0;
  const big = document.getElementById('golqma');
  return {
    layers: SLOEVE.map(id => ({ id, shown: shown(document.getElementById(id)) })),
    chosenButtons: [...document.querySelectorAll('.b1.cherven')].map(b => b.id),
    chosenObjects: [...document.querySelectorAll('a.aktiven')].map(a => a.id),
    big: big && { src: big.getAttribute('src'), loaded: big.complete && big.naturalWidth > 0 },
    thumbs: [...document.querySelectorAll('#minijaturi img')].map(i => ({ src: i.getAttribute('src'), loaded: i.complete && i.naturalWidth > 0 })),
    thumbsShown: shown(document.getElementById('minijaturi')),
    pictureText: document.getElementById('SLOI').innerHTML,
    pictureTextShown: shown(document.getElementById('SLOI')),
    text: document.getElementById('TXTID').textContent,
    scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
  };
})()`;

// The script arguments the composed markup passes, recorded by running each handler's code
// with the page's functions replaced by recorders (so texts holding brackets or quotes are
// read as the script reads them). A handler that does not compile gives its error instead.
const MARKUP = `(() => {
  const names = ['Sloi', 'Slade', 'Skri', 'setVisibility', 'movepic', 'cherven', 'changeText', 'Linkove',
                 'MahniRed', 'Acvet', 'ZVUKOVE', 'Slade1'];
  const run = code => {
    const saved = names.map(n => window[n]);
    const calls = {};
    names.forEach(n => { window[n] = (...a) => { calls[n] = calls[n] || a; }; });
    try {
      new Function(code)();
      return { calls };
    } catch (e) {
      return { error: String(e), calls };
    } finally {
      names.forEach((n, i) => { window[n] = saved[i]; });
    }
  };
  const arg = (calls, name, i) => calls[name] ? calls[name][i] : null;
  return {
    buttons: [...document.querySelectorAll('input.b1')].map(b => {
      const { calls, error } = run(b.getAttribute('onclick'));
      return { id: b.id, label: b.value, error, layer: arg(calls, 'setVisibility', 0), picture: arg(calls, 'movepic', 0),
               text: arg(calls, 'changeText', 1) };
    }),
    objects: SLOEVE.map(layer => [...document.getElementById(layer).querySelectorAll('a[id]')].map(a => {
      const { calls, error } = run(a.getAttribute('onmouseup'));
      const pics = calls.Slade || [];
      return { id: a.id, name: a.textContent.trim(), layer, error, link: arg(calls, 'Linkove', 0),
               pictures: [pics[3], pics[0], pics[1], pics[2]], pictureText: arg(calls, 'Sloi', 0), text: arg(calls, 'changeText', 1) };
    })),
  };
})()`;

// Markup as the page keeps it once it is put into an element (entities and stray tags settled).
function asInnerHtml(tab, html) {
  return tab.evaluate(`(() => { const d = document.createElement('div'); d.innerHTML = ${JSON.stringify(html)}; return d.innerHTML; })()`);
}

// The address a link opens, as the browser writes it.
function openedAddress(link, pageUrl) {
  try { return new URL(link, pageUrl).href; } catch (e) { return link; }
}

async function settle(tab, ms = 150) {
  await tab.evaluate(`new Promise(r => setTimeout(r, ${ms}))`);
  // Pictures just asked for: wait until each has loaded or failed.
  await tab.evaluate(`Promise.all([...document.images].map(i => i.complete ? 0 : new Promise(r => { i.addEventListener('load', r); i.addEventListener('error', r); })))`);
}

async function checkPage(browser, page, out) {
  const tab = await Tab.open(browser);
  try {
    await checkPageIn(tab, browser, page, out);
  } finally {
    await browser.send('Target.closeTarget', { targetId: tab.targetId }).catch(() => {});
  }
}

async function checkPageIn(tab, browser, page, out) {
  const opened = [];
  const onTarget = m => {
    if ((m.method === 'Target.targetCreated' || m.method === 'Target.targetInfoChanged') && m.params.targetInfo.type === 'page'
        && m.params.targetInfo.targetId !== tab.targetId && !['', 'about:blank'].includes(m.params.targetInfo.url))
    {
      opened.push(m.params.targetInfo.url);
      // Only the address matters; the page under test goes back to the front.
      browser.send('Target.closeTarget', { targetId: m.params.targetInfo.targetId }).catch(() => {});
      tab.send('Page.bringToFront').catch(() => {});
    }
  };
  browser.listeners.add(onTarget);
  try {
    await checkPageWith(tab, page, out, opened);
  } finally {
    browser.listeners.delete(onTarget);
  }
}

async function checkPageWith(tab, page, out, opened) {
  const url = /^https?:/.test(page.file) ? page.file : 'file://' + page.file;
  await tab.viewport(1280, 900, false);
  await tab.load(url);
  await settle(tab);

  const markup = await tab.evaluate(MARKUP);
  // Handlers that do not run and labels cut short, all of them at once.
  const faults = [];
  const handlers = [...markup.buttons, ...markup.objects.flat()];
  const broken = handlers.filter(h => h.error);
  if (broken.length)
    faults.push(`${broken.length} of ${handlers.length} handlers do not run:\n  ` + broken.map(h => h.id + ': ' + h.error).join('\n  '));
  const shown = page.shows;
  if (shown && markup.buttons.length === shown.buttons.length) {
    const cut = markup.buttons.filter((b, i) => b.label !== shown.buttons[i].label);
    if (cut.length)
      faults.push(`${cut.length} of ${markup.buttons.length} buttons show another label:\n  `
                  + cut.map(b => `${b.id}: ${JSON.stringify(b.label)}, not ${JSON.stringify(shown.buttons[markup.buttons.indexOf(b)].label)}`).join('\n  '));
  }
  check(faults.length === 0, faults.join('\n     '));
  check(markup.buttons.length >= 2, 'expected at least two menu buttons, found ' + markup.buttons.length);
  if (shown) {
    check(markup.buttons.length === shown.buttons.length, `expected ${shown.buttons.length} menu buttons, found ${markup.buttons.length}`);
    markup.objects.forEach((list, i) => check(list.length === shown.buttons[i].objects.length,
      `layer ${i + 1} should list ${shown.buttons[i].objects.length} objects, lists ${list.length}`));
  }
  check(markup.objects.every(list => list.length > 0), 'every sample type should list objects');

  let state = await tab.evaluate(STATE);
  check(state.layers[0].shown && state.layers.slice(1).every(l => !l.shown), 'at first only the first layer should show: ' + JSON.stringify(state.layers));
  check(state.big && state.big.loaded, 'the header picture should load: ' + JSON.stringify(state.big));

  for (const button of markup.buttons) {
    await tab.press('#' + button.id);
    await settle(tab);
    state = await tab.evaluate(STATE);
    for (const layer of state.layers)
      check(layer.shown === (layer.id === button.layer), `after ${button.id} layer ${layer.id} should be ${layer.id === button.layer ? 'shown' : 'hidden'}`);
    check(state.big.src === button.picture && state.big.loaded, `${button.id} should show its picture ${button.picture}: ${JSON.stringify(state.big)}`);
    check(JSON.stringify(state.chosenButtons) === JSON.stringify([button.id]), `${button.id} should be the marked button: ${state.chosenButtons}`);
    check(state.text === button.text, `${button.id} should show the type text, got ${JSON.stringify(state.text)}`);
    const buttonIndex = markup.buttons.indexOf(button);
    if (shown) {
      const expected = shown.buttons[buttonIndex].text;
      check(state.text === expected, `${button.id} should show ${JSON.stringify(expected)}, shows ${JSON.stringify(state.text)}`);
    }
    check(!state.pictureTextShown && !state.thumbsShown, `${button.id} should clear the object's picture text and thumbnails`);

    for (const [objectIndex, object] of markup.objects[buttonIndex].entries()) {
      const before = opened.length;
      await tab.press('[id="' + object.id + '"]');
      await settle(tab);
      state = await tab.evaluate(STATE);
      check(state.big.src === object.pictures[0] && state.big.loaded, `object ${object.id} should show its first picture: ${JSON.stringify(state.big)}`);
      const distinct = [...new Set(object.pictures)];
      if (distinct.length > 1) {
        check(state.thumbsShown, `object ${object.id} with ${distinct.length} pictures should show thumbnails`);
        check(JSON.stringify(state.thumbs.map(t => t.src)) === JSON.stringify(distinct), `object ${object.id} thumbnails ${JSON.stringify(state.thumbs)} should be ${JSON.stringify(distinct)}`);
        check(state.thumbs.every(t => t.loaded), `object ${object.id}: every thumbnail should load`);
      }
      check(state.pictureText === await asInnerHtml(tab, object.pictureText) && state.pictureTextShown,
            `object ${object.id} should show its picture text ${JSON.stringify(object.pictureText)}, got ${JSON.stringify(state.pictureText)}`);
      check(state.text === object.text, `object ${object.id} should show its text in TXTID, got ${JSON.stringify(state.text)}`);
      if (shown) {
        const expected = shown.buttons[buttonIndex].objects[objectIndex];
        check(state.pictureText === await asInnerHtml(tab, expected.pictureHtml),
              `object ${object.id} should show the picture text ${JSON.stringify(expected.pictureHtml)}, shows ${JSON.stringify(state.pictureText)}`);
        check(state.text === expected.text, `object ${object.id} should show ${JSON.stringify(expected.text)}, shows ${JSON.stringify(state.text)}`);
      }
      check(JSON.stringify(state.chosenObjects) === JSON.stringify([object.id]), `object ${object.id} should be the marked object: ${state.chosenObjects}`);
      if (page.kind === 'catalogue') {
        check(object.link, `catalogue object ${object.id} should carry a link`);
        const deadline = Date.now() + 5000;
        while (opened.length === before && Date.now() < deadline) await settle(tab, 50);
        const address = openedAddress(object.link, url);
        check(opened.slice(before).some(u => u === address), `object ${object.id} should open ${address}, opened ${JSON.stringify(opened.slice(before))}`);
      } else {
        check(object.link === null, `advertising object ${object.id} must not call Linkove`);
      }
    }
  }
  if (page.kind !== 'catalogue') check(opened.length === 0, 'the advertising page opened ' + JSON.stringify(opened));

  // What the user made: a button's layer shows exactly the objects expected.
  for (const expected of page.expect) {
    const button = markup.buttons.find(b => b.label === expected.button);
    check(button, `no menu button ${JSON.stringify(expected.button)} among ${JSON.stringify(markup.buttons.map(b => b.label))}`);
    await tab.press('#' + button.id);
    await settle(tab);
    const shownObjects = await tab.evaluate(`[...document.getElementById(${JSON.stringify(button.layer)}).querySelectorAll('a[id]')]
      .filter(a => getComputedStyle(a).display !== 'none' && a.getClientRects().length > 0).map(a => a.textContent.trim())`);
    check(JSON.stringify(shownObjects) === JSON.stringify(expected.objects),
          `button ${expected.button} should show ${JSON.stringify(expected.objects)}, shows ${JSON.stringify(shownObjects)}`);
  }

  // What the user wrote: the object shows its picture text over the picture and its text.
  for (const expected of page.texts) {
    const object = markup.objects.flat().find(o => o.name === expected.object);
    check(object, `no object ${JSON.stringify(expected.object)} on the page`);
    await tab.press('#' + markup.buttons.find(b => b.layer === object.layer).id);
    await settle(tab);
    await tab.press('[id="' + object.id + '"]');
    await settle(tab);
    const state = await tab.evaluate(STATE);
    const shownText = (await tab.evaluate(`document.getElementById('SLOI').innerText`)).trim();
    check(state.pictureTextShown && shownText === expected.pictureText,
          `object ${expected.object} should show ${JSON.stringify(expected.pictureText)} over its picture, shows ${JSON.stringify(shownText)}`);
    check(state.text === expected.text, `object ${expected.object} should show the text ${JSON.stringify(expected.text)}, shows ${JSON.stringify(state.text)}`);
  }

  // The second picture of an object through its thumbnail.
  const withTwo = markup.objects.flat().find(o => new Set(o.pictures).size > 1);
  if (withTwo) {
    await tab.press('#' + markup.buttons.find(b => b.layer === withTwo.layer).id);
    await settle(tab);
    await tab.press('[id="' + withTwo.id + '"]');
    await settle(tab);
    await tab.press('#minijaturi img:nth-child(2)');
    await settle(tab);
    state = await tab.evaluate(STATE);
    check(state.big.src === [...new Set(withTwo.pictures)][1] && state.big.loaded, 'a thumbnail should show its picture big: ' + JSON.stringify(state.big));
  }

  // Desktop screenshot with the first object of the second type chosen.
  await tab.press('#' + markup.buttons[1].id);
  await settle(tab);
  await tab.press('[id="' + markup.objects[1][0].id + '"]');
  await settle(tab, 600);
  await tab.evaluate('window.scrollTo(0, 0)');
  await tab.screenshot(path.join(out, page.kind + '-desktop.png'), false);

  // A phone: no horizontal scrolling, at first and with an object chosen.
  await tab.viewport(375, 667, true);
  await tab.load(url);
  await settle(tab);
  state = await tab.evaluate(STATE);
  check(state.scrollWidth <= state.clientWidth, `at 375 px the page is ${state.scrollWidth} px wide (client ${state.clientWidth})`);
  await tab.screenshot(path.join(out, page.kind + '-phone-start.png'), true);
  await tab.press('#' + markup.buttons[0].id);
  await settle(tab);
  await tab.press('[id="' + markup.objects[0][0].id + '"]');
  await settle(tab, 600);
  state = await tab.evaluate(STATE);
  check(state.scrollWidth <= state.clientWidth, `at 375 px with an object chosen the page is ${state.scrollWidth} px wide`);
  await tab.evaluate('window.scrollTo(0, 0)');
  await tab.screenshot(path.join(out, page.kind + '-phone.png'), true);

  check(tab.problems.length === 0, 'the page reported problems:\n  ' + tab.problems.join('\n  '));
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (!opts.pages.length) throw new Error('no --page given');
  for (const p of opts.pages) {
    p.expect = opts.expect.filter(e => e.kind === p.kind);
    p.texts = opts.texts.filter(e => e.kind === p.kind);
    const shows = opts.shows.find(e => e.kind === p.kind);
    p.shows = shows ? shows.shown : null;
  }
  for (const p of opts.pages) if (!/^https?:/.test(p.file) && !fs.existsSync(p.file)) throw new Failure('no page at ' + p.file);
  fs.mkdirSync(opts.out, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'veltor-chromium-'));
  const browser = new Browser(opts.chromium, profile);
  let failed = false;
  try {
    await browser.send('Target.setDiscoverTargets', { discover: true });
    for (const page of opts.pages) {
      try {
        await checkPage(browser, page, opts.out);
        console.log('ok   ' + page.kind + ' ' + page.file);
      } catch (e) {
        failed = true;
        console.log('FAIL ' + page.kind + ' ' + page.file + '\n     ' + (e instanceof Failure ? e.message : e.stack));
      }
    }
  } finally {
    browser.close();
    setTimeout(() => fs.rmSync(profile, { recursive: true, force: true }), 1500).unref();
  }
  console.log('screenshots in ' + path.resolve(opts.out));
  process.exitCode = failed ? 1 : 0;
}

main().catch(e => { console.error(e.stack || String(e)); process.exitCode = 1; });
