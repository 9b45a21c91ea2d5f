// The web page in headless Chromium: serves the built site on 127.0.0.1,
// plays a fixed gesture list with a fixed seed (a touch tap, a mouse drag, a
// hovering pen, a fade-out, a lost and restored WebGL context, a photograph
// through the picker, a narrower window, a photograph dropped on the page),
// reads the pixels back and checks what a user would see. Then, in tabs
// whose display refreshes are driven by the test's own clock: the same
// second of painting at 60, 120 and 144 Hz, undo and redo by keys and
// buttons, a slider, a drag along the controls, the key hint, and the
// controls on a phone-sized screen.
//
//   node page_test.mjs --site DIR [--reference-host PATH] [--chromium PATH]
//                      [--shots DIR]
//
// --reference-host names the desktop host program: its headless render of
// the same surface is what the page must show before any input.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Browser, sleep } from './cdp.mjs';
import { decodePng, encodePng } from './png.mjs';
import { findChromium, readOptions, serve } from './site.mjs';

const options = readOptions({ site: '', referenceHost: '', chromium: process.env.CHROMIUM || '', shots: '' },
  'node page_test.mjs --site DIR [--reference-host PATH] [--chromium PATH] [--shots DIR]', 'page_test');

// The viewport in CSS pixels and the device's pixel ratio: the canvas must
// have 1.5 device pixels per CSS pixel.
const VIEW = { width: 720, height: 480, ratio: 1.5 };
const SURFACE = { width: VIEW.width * VIEW.ratio, height: VIEW.height * VIEW.ratio };
const SEED = 1234;
// A resting page must come to rest in this long, real time.
const REST_TIMEOUT_MS = 60000;
// How long a resting page is watched for a frame it should not ask for.
const QUIET_MS = 1500;

// Gestures, in fractions of the canvas. The pen hovers first, on clean
// paper, because the tap's paint spreads far enough to reach its path.
const TAP = [0.3, 0.5];
const DRAG_FROM = [0.55, 0.3], DRAG_TO = [0.85, 0.6];
const HOVER_FROM = [0.2, 0.8], HOVER_TO = [0.45, 0.8];
const ALT_TAP = [0.75, 0.75];
const TAP_BEFORE_LOSS = [0.7, 0.25];
const TAP_AFTER_RESTORE = [0.25, 0.3];
// Regions far from every gesture, in fractions: [x0, y0, x1, y1].
const FAR_AWAY = [[0.02, 0.05, 0.1, 0.18], [0.9, 0.05, 0.98, 0.18]];

// Counts the page's animation-frame requests from outside the page's own
// code: installed before any of the page's scripts run.
const FRAME_PROBE = `(() => {
  const request = window.requestAnimationFrame.bind(window);
  const cancel = window.cancelAnimationFrame.bind(window);
  const probe = { requested: 0, ran: 0, pending: new Set(), times: [] };
  Object.defineProperty(window, '__frameProbe', { value: probe });
  window.requestAnimationFrame = (callback) => {
    probe.requested += 1;
    const id = request((time) => {
      probe.pending.delete(id);
      probe.ran += 1;
      callback(time);
      if (probe.times.length < 8) probe.times.push(performance.now());
    });
    probe.pending.add(id);
    return id;
  };
  window.cancelAnimationFrame = (id) => { probe.pending.delete(id); cancel(id); };
})();`;

// Display refreshes on the test's clock instead of the browser's: the
// page's animation-frame requests wait until __clock.run(hertz, ms) plays
// that long of a display of that rate, each refresh with its time.
const CLOCK = `(() => {
  let queue = [];
  let next = 1;
  window.requestAnimationFrame = (callback) => { queue.push({ id: next, callback }); return next++; };
  window.cancelAnimationFrame = (id) => { queue = queue.filter((entry) => entry.id !== id); };
  const clock = { now: 0 };
  clock.run = (hertz, ms) => {
    const start = clock.now, count = Math.round((ms * hertz) / 1000);
    for (let k = 1; k <= count; ++k) {
      clock.now = start + (k * 1000) / hertz;
      const due = queue;
      queue = [];
      for (const entry of due) entry.callback(clock.now);
    }
    clock.now = start + ms;
    return queue.length;
  };
  Object.defineProperty(window, '__clock', { value: clock });
})();`;

const results = [];
function check(name, ok, detail) {
  results.push({ name, ok });
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
}

// Pixel helpers on decoded screenshots (RGBA, device pixels).
function differs(a, b, i, threshold) {
  return Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) +
    Math.abs(a.rgba[i + 2] - b.rgba[i + 2]) > threshold;
}

// The share of pixels in a disc (centre and radius in fractions of the
// width) that differ between two pictures by more than threshold in the sum
// over R, G and B; pixels under the page's own controls are left out.
function changedInDisc(a, b, centre, radius, masks, threshold = 30) {
  const cx = centre[0] * a.width, cy = centre[1] * a.height, r = radius * a.width;
  let changed = 0, count = 0;
  for (let y = Math.max(0, Math.floor(cy - r)); y < Math.min(a.height, cy + r); ++y) {
    for (let x = Math.max(0, Math.floor(cx - r)); x < Math.min(a.width, cx + r); ++x) {
      if ((x - cx) ** 2 + (y - cy) ** 2 > r * r || masked(x, y, masks)) continue;
      count += 1;
      if (differs(a, b, (y * a.width + x) * 4, threshold)) changed += 1;
    }
  }
  return count ? changed / count : 0;
}

function changedInBox(a, b, box, masks, threshold = 30) {
  let changed = 0, count = 0;
  for (let y = Math.floor(box[1] * a.height); y < box[3] * a.height; ++y) {
    for (let x = Math.floor(box[0] * a.width); x < box[2] * a.width; ++x) {
      if (masked(x, y, masks)) continue;
      count += 1;
      if (differs(a, b, (y * a.width + x) * 4, threshold)) changed += 1;
    }
  }
  return count ? changed / count : 0;
}

// The share of a horizontal path's columns with a changed pixel within
// reach (a fraction of the height) above or below it.
function pathCoverage(a, b, from, to, reach, masks, threshold = 30) {
  const y0 = Math.floor((from[1] - reach) * a.height), y1 = Math.ceil((from[1] + reach) * a.height);
  let covered = 0, count = 0;
  for (let x = Math.floor(from[0] * a.width); x < to[0] * a.width; ++x) {
    count += 1;
    for (let y = y0; y < y1; ++y) {
      if (!masked(x, y, masks) && differs(a, b, (y * a.width + x) * 4, threshold)) {
        covered += 1;
        break;
      }
    }
  }
  return count ? covered / count : 0;
}

function masked(x, y, masks) {
  return masks.some((m) => x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1);
}

// Mean absolute difference per channel and the share of pixels off by more
// than 8 in any channel, outside the masks.
function compare(a, b, masks) {
  let sum = 0, off = 0, count = 0;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      if (masked(x, y, masks)) continue;
      const i = (y * a.width + x) * 4;
      let worst = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(a.rgba[i + c] - b.rgba[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 8) off += 1;
      count += 1;
    }
  }
  return { mean: sum / (count * 3), off: off / count };
}

function standardDeviation(picture, masks) {
  let sum = 0, sum2 = 0, count = 0;
  for (let i = 0; i < picture.width * picture.height; ++i) {
    if (masked(i % picture.width, Math.floor(i / picture.width), masks)) continue;
    const v = picture.rgba[i * 4] + picture.rgba[i * 4 + 1] + picture.rgba[i * 4 + 2];
    sum += v;
    sum2 += v * v;
    count += 1;
  }
  return Math.sqrt(Math.max(0, sum2 / count - (sum / count) ** 2));
}

// Three horizontal bands, red, green and blue, top to bottom (or bottom
// to top).
const BAND_COLOURS = { red: [200, 40, 40], green: [40, 160, 60], blue: [40, 60, 200] };
function bands(width, height, reversed = false) {
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const band = Math.min(2, Math.floor((y * 3) / height));
    const colour = Object.values(BAND_COLOURS)[reversed ? 2 - band : band];
    for (let x = 0; x < width; ++x) rgba.set([...colour, 255], (y * width + x) * 4);
  }
  return { width, height, rgba };
}

function nearestBand(rgb) {
  let best = 'none', distance = 60;
  for (const [name, colour] of Object.entries(BAND_COLOURS)) {
    const d = Math.max(...colour.map((c, i) => Math.abs(c - rgb[i])));
    if (d < distance) [best, distance] = [name, d];
  }
  return best;
}

function referenceBackground() {
  if (!options.referenceHost) return null;
  const dir = mkdtempSync(join(tmpdir(), 'watercolor-reference-'));
  try {
    const gestures = join(dir, 'none.txt');
    writeFileSync(gestures, `size ${SURFACE.width}x${SURFACE.height}\n`);
    const run = spawnSync(options.referenceHost, ['render', '--gestures', gestures, '--frames', '3', '--no-animation',
      '--quiet', '--out', dir], { encoding: 'utf8' });
    if (run.status !== 0) throw new Error(`reference render failed: ${run.stderr}`);
    return decodePng(readFileSync(join(dir, 'final.png')));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Everything the page loads, each file gzipped as a server would send it.
function siteSize() {
  let bytes = 0;
  const files = readdirSync(options.site);
  for (const file of files) bytes += gzipSync(readFileSync(join(options.site, file)), { level: 9 }).length;
  return { bytes, files };
}

const workDir = mkdtempSync(join(tmpdir(), 'watercolor-page-test-'));

async function main() {
  const size = siteSize();
  check('Web.SiteUnder200KBGzipped', size.bytes < 200 * 1024,
    `${(size.bytes / 1024).toFixed(1)} KB for ${size.files.join(', ')}`);
  const chromium = findChromium(options.chromium);
  if (!chromium) throw new Error('no chromium on PATH (scripts/install-deps.sh installs it; or pass --chromium PATH)');
  const reference = referenceBackground();
  const { server, url } = await serve(options.site);
  const browser = await Browser.launch(chromium);
  const consoleProblems = [];
  try {
    const page = await browser.firstPage();
    page.onEvent((method, params) => {
      if (method === 'Runtime.consoleAPICalled' && (params.type === 'error' || params.type === 'assert')) {
        consoleProblems.push(`console.${params.type}: ${params.args.map((a) => a.value ?? a.description).join(' ')}`);
      } else if (method === 'Runtime.exceptionThrown') {
        consoleProblems.push(`exception: ${params.exceptionDetails.exception?.description || params.exceptionDetails.text}`);
      } else if (method === 'Log.entryAdded' && params.entry.level === 'error') {
        consoleProblems.push(`${params.entry.source}: ${params.entry.text} ${params.entry.url || ''}`);
      }
    });
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Page.enable');
    await page.send('DOM.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {
      width: VIEW.width, height: VIEW.height, deviceScaleFactor: VIEW.ratio, mobile: false,
    });
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: FRAME_PROBE });
    await page.send('Page.navigate', { url: `${url}?seed=${SEED}` });
    await page.waitFor(`document.body && document.body.dataset.state`, 20000, 'the page to start');
    check('Web.PageStarts', (await page.evaluate('document.body.dataset.state')) === 'running',
      `state ${await page.evaluate('document.body.dataset.state')}`);

    const canvasSize = await page.evaluate(`(() => { const c = document.getElementById('paper'); return [c.width, c.height]; })()`);
    check('Web.CanvasAtDevicePixelRatio', canvasSize[0] === SURFACE.width && canvasSize[1] === SURFACE.height,
      `${canvasSize[0]}x${canvasSize[1]}, want ${SURFACE.width}x${SURFACE.height}`);

    // The page's controls float over the canvas; their pixels are not the
    // scene's. Boxes in device pixels, with a margin for their shadows.
    const controlMasks = async () => (await page.evaluate(`['hint', 'tools', 'message'].map((id) => {
        const e = document.getElementById(id);
        if (!e || e.hidden) return null;
        const r = e.getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom];
      }).filter(Boolean)`)).map(([l, t, r, b]) => ({
      x0: Math.floor((l - 16) * VIEW.ratio), y0: Math.floor((t - 16) * VIEW.ratio),
      x1: Math.ceil((r + 16) * VIEW.ratio), y1: Math.ceil((b + 16) * VIEW.ratio),
    }));
    const masks = await controlMasks();

    const restingFrames = async (what) => {
      await page.waitFor('window.__frameProbe.pending.size === 0', REST_TIMEOUT_MS, `${what}: the page to rest`);
      const before = await page.evaluate('window.__frameProbe.requested');
      await sleep(QUIET_MS);
      const after = await page.evaluate('[window.__frameProbe.requested, window.__frameProbe.pending.size]');
      return { before, after: after[0], pending: after[1] };
    };
    const shot = async (name) => {
      const png = await page.screenshot();
      if (options.shots) writeFileSync(join(options.shots, `${name}.png`), png);
      return decodePng(png);
    };

    // 1. Before any input: the background, and nothing asked for.
    const startRest = await restingFrames('start');
    // Milliseconds from the navigation to the end of each early frame.
    const times = await page.evaluate('window.__frameProbe.times');
    const background = await shot('1-background');
    check('Web.RestsBeforeInput', startRest.after === startRest.before && startRest.pending === 0,
      `${startRest.before} frames requested at start, ${startRest.after - startRest.before} more while resting; ` +
      `frames done at ${times.map((t) => t.toFixed(0)).join(', ')} ms after navigation`);
    const spread = standardDeviation(background, masks);
    if (reference) {
      const { mean, off } = compare(background, reference, masks);
      check('Web.BackgroundShowsBeforeInput', mean < 2 && off < 0.01 && spread > 20,
        `against the desktop host's picture: mean difference ${mean.toFixed(2)}, ${(off * 100).toFixed(2)} % of pixels off by more than 8; spread ${spread.toFixed(1)}`);
    } else {
      check('Web.BackgroundShowsBeforeInput', spread > 20, `spread ${spread.toFixed(1)} (no reference host given)`);
    }

    // 2. The gestures, each at the pace of a hand: first a pen hovering
    // and a right-button tap on the clean paper, then a tap with a finger
    // and a drag with the mouse.
    const at = ([fx, fy]) => ({ x: fx * VIEW.width, y: fy * VIEW.height });
    const mouse = (type, point, extra = {}) => page.send('Input.dispatchMouseEvent', { type, ...point, ...extra });
    for (let i = 0; i <= 12; ++i) {
      const t = i / 12;
      await mouse('mouseMoved', at([HOVER_FROM[0] + (HOVER_TO[0] - HOVER_FROM[0]) * t, HOVER_FROM[1]]),
        { pointerType: 'pen', button: 'none', buttons: 0 });
      await sleep(20);
    }
    // The pen is lifted out of range.
    await mouse('mouseMoved', { x: VIEW.width + 40, y: VIEW.height + 40 }, { pointerType: 'pen', button: 'none', buttons: 0 });
    // The right mouse button paints too, through the alternate touches.
    await mouse('mouseMoved', at(ALT_TAP));
    await mouse('mousePressed', at(ALT_TAP), { button: 'right', buttons: 2, clickCount: 1 });
    await sleep(60);
    await mouse('mouseReleased', at(ALT_TAP), { button: 'right', buttons: 0, clickCount: 1 });
    await mouse('mouseMoved', { x: VIEW.width - 1, y: VIEW.height - 1 });
    await restingFrames('hover');
    const hovered = await shot('2-hovered');
    const nearAltTap = changedInDisc(background, hovered, ALT_TAP, 0.03, masks);
    check('Web.RightButtonPaints', nearAltTap > 0.5, `${(nearAltTap * 100).toFixed(0)} % of the pixels near the tap changed`);
    const underPen = pathCoverage(background, hovered, HOVER_FROM, HOVER_TO, 0.02, masks);
    check('Web.PaintUnderTheHoveringPen', underPen > 0.7,
      `paint within 2 % of the pen's path along ${(underPen * 100).toFixed(0)} % of it`);

    const framesBeforeInput = await page.evaluate('window.__frameProbe.ran');
    const tap = at(TAP);
    await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...tap, id: 1 }] });
    await sleep(60);
    await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(150);
    await mouse('mouseMoved', at(DRAG_FROM));
    await mouse('mousePressed', at(DRAG_FROM), { button: 'left', buttons: 1, clickCount: 1 });
    const steps = 16;
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await mouse('mouseMoved', at([DRAG_FROM[0] + (DRAG_TO[0] - DRAG_FROM[0]) * t, DRAG_FROM[1] + (DRAG_TO[1] - DRAG_FROM[1]) * t]),
        { button: 'left', buttons: 1 });
      await sleep(16);
    }
    await mouse('mouseReleased', at(DRAG_TO), { button: 'left', buttons: 0, clickCount: 1 });
    // The mouse rests in a corner the checks ignore.
    await mouse('mouseMoved', { x: VIEW.width - 1, y: VIEW.height - 1 });
    await sleep(350);
    await shot('3-painting');
    const paintRest = await restingFrames('painting');
    const dried = await shot('4-dried');
    const framesPainting = (await page.evaluate('window.__frameProbe.ran')) - framesBeforeInput;

    const nearTap = changedInDisc(background, dried, TAP, 0.03, masks);
    check('Web.PaintNearTheTap', nearTap > 0.5, `${(nearTap * 100).toFixed(0)} % of the pixels near the tap changed`);
    const alongDrag = [0.1, 0.3, 0.5, 0.7, 0.9].map((t) => changedInDisc(background, dried,
      [DRAG_FROM[0] + (DRAG_TO[0] - DRAG_FROM[0]) * t, DRAG_FROM[1] + (DRAG_TO[1] - DRAG_FROM[1]) * t], 0.015, masks));
    check('Web.PaintAlongTheDrag', alongDrag.every((share) => share > 0.3),
      `changed along the drag: ${alongDrag.map((s) => `${(s * 100).toFixed(0)} %`).join(', ')}`);
    const far = FAR_AWAY.map((box) => changedInBox(background, dried, box, masks, 24));
    check('Web.NoPaintFarAway', far.every((share) => share < 0.002),
      `changed far from the gestures: ${far.map((s) => `${(s * 100).toFixed(2)} %`).join(', ')}`);
    check('Web.NoFrameAfterTheLastDropDries',
      framesPainting > 30 && paintRest.after === paintRest.before && paintRest.pending === 0,
      `${framesPainting} frames drawn while painting; ${paintRest.after - paintRest.before} requested in ${QUIET_MS} ms after rest`);

    // 3. A fade-out while paint is still wet.
    await mouse('mouseMoved', at(TAP));
    await mouse('mousePressed', at(TAP), { button: 'left', buttons: 1, clickCount: 1 });
    await mouse('mouseReleased', at(TAP), { button: 'left', buttons: 0, clickCount: 1 });
    await mouse('mouseMoved', { x: VIEW.width - 1, y: VIEW.height - 1 });
    await sleep(100);
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'f', code: 'KeyF', text: 'f', windowsVirtualKeyCode: 70 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'f', code: 'KeyF', windowsVirtualKeyCode: 70 });
    const fadeRest = await restingFrames('fade-out');
    const faded = await shot('5-faded');
    const paintLeft = changedInDisc(background, faded, TAP, 0.03, masks);
    check('Web.FadeOutClearsThePainting', paintLeft < nearTap / 2 && fadeRest.after === fadeRest.before,
      `${(paintLeft * 100).toFixed(0)} % of the pixels near the tap still differ from the background, ` +
      `${(nearTap * 100).toFixed(0)} % before the fade-out`);

    // 4. The context is lost and given back: the painting comes back as it
    // was, and the page paints on.
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'r', code: 'KeyR', text: 'r', windowsVirtualKeyCode: 82 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'r', code: 'KeyR', windowsVirtualKeyCode: 82 });
    await restingFrames('reset');
    const tapTouch = async (point, id) => {
      await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...at(point), id }] });
      await sleep(60);
      await page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    await tapTouch(TAP_BEFORE_LOSS, 2);
    await restingFrames('paint before the loss');
    const beforeLoss = await shot('6-before-loss');
    await page.evaluate(`new Promise((resolve) => {
      const canvas = document.getElementById('paper');
      canvas.addEventListener('webglcontextlost', () => resolve(), { once: true });
      window.__loseContext = canvas.getContext('webgl').getExtension('WEBGL_lose_context');
      window.__loseContext.loseContext();
    })`);
    await sleep(100);
    await page.evaluate(`new Promise((resolve) => {
      const canvas = document.getElementById('paper');
      canvas.addEventListener('webglcontextrestored', () => requestAnimationFrame(() => resolve()), { once: true });
      window.__loseContext.restoreContext();
    })`);
    await restingFrames('restore');
    const restored = await shot('7-restored');
    const kept = compare(restored, beforeLoss, masks);
    const paintedBeforeLoss = changedInDisc(background, beforeLoss, TAP_BEFORE_LOSS, 0.03, masks);
    check('Web.PaintingSurvivesContextLoss', paintedBeforeLoss > 0.5 && kept.mean < 1 && kept.off < 0.01,
      `${(paintedBeforeLoss * 100).toFixed(0)} % painted near the tap before the loss; after the restore mean difference ` +
      `${kept.mean.toFixed(2)}, ${(kept.off * 100).toFixed(2)} % of pixels off by more than 8`);
    await tapTouch(TAP_AFTER_RESTORE, 3);
    await restingFrames('paint after restore');
    const repainted = await shot('8-repainted');
    const nearNewTap = changedInDisc(restored, repainted, TAP_AFTER_RESTORE, 0.03, masks);
    check('Web.PaintsAgainAfterContextRestore', nearNewTap > 0.5,
      `${(nearNewTap * 100).toFixed(0)} % of the pixels near the tap changed`);
    // 5. A photograph through the picker: three bands, cut to cover the
    // canvas. At 4:3 on a 3:2 canvas the cover cut takes 45 of 810 rows
    // off the top, so the first band ends at row 225 of 720 (a stretched
    // photograph would end it at 240).
    const photoPath = join(workDir, 'bands.png');
    writeFileSync(photoPath, encodePng(bands(400, 300)));
    const { root } = await page.send('DOM.getDocument');
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#photo' });
    await page.send('DOM.setFileInputFiles', { nodeId, files: [photoPath] });
    await page.waitFor(`document.body.dataset.photographs === '1'`, 20000, 'the photograph to arrive');
    await restingFrames('photograph');
    const withPhoto = await shot('9-photograph');
    const bandRows = (picture, rows) => rows.map((row) => [0.1, 0.9].map((fx) => {
      const i = (row * picture.width + Math.floor(fx * picture.width)) * 4;
      return nearestBand([picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]]);
    }).join('/'));
    const photoBands = bandRows(withPhoto, [60, 215, 235, 480, 505, 680]);
    check('Web.PhotographCutToCover', photoBands.join(' ') === 'red/red red/red green/green green/green blue/blue blue/blue',
      `bands at rows 60, 215, 235, 480, 505, 680: ${photoBands.join(' ')}`);

    // 6. A narrower window: the scene is set up afresh at the new size and
    // the photograph cut anew (4:3 on 900 x 720 fills the height, so the
    // first band now ends at row 240).
    await page.send('Emulation.setDeviceMetricsOverride', {
      width: 600, height: VIEW.height, deviceScaleFactor: VIEW.ratio, mobile: false,
    });
    await page.waitFor(`document.getElementById('paper').width === 900`, 20000, 'the canvas to take the new size');
    await sleep(300);
    await restingFrames('resize');
    const resized = await shot('10-resized');
    const resizedSize = await page.evaluate(`[document.getElementById('paper').width, document.getElementById('paper').height]`);
    const resizedBands = bandRows(resized, [60, 230, 250, 470, 490, 680]);
    check('Web.ResizeSetsUpAfresh', resizedSize.join('x') === '900x720' &&
      resizedBands.join(' ') === 'red/red red/red green/green green/green blue/blue blue/blue',
      `canvas ${resizedSize.join('x')}; bands at rows 60, 230, 250, 470, 490, 680: ${resizedBands.join(' ')}`);

    // 7. Another photograph dropped onto the page, bands the other way up.
    const droppedPath = join(workDir, 'bands-reversed.png');
    writeFileSync(droppedPath, encodePng(bands(400, 300, true)));
    const middle = { x: 300, y: VIEW.height / 2 };
    const dragData = { items: [], files: [droppedPath], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await page.send('Input.dispatchDragEvent', { type, ...middle, data: dragData });
    }
    await page.waitFor(`document.body.dataset.photographs === '2'`, 20000, 'the dropped photograph to arrive');
    await restingFrames('dropped photograph');
    const dropped = await shot('11-dropped');
    const droppedBands = bandRows(dropped, [60, 230, 250, 470, 490, 680]);
    check('Web.PhotographDroppedOnThePage',
      droppedBands.join(' ') === 'blue/blue blue/blue green/green green/green red/red red/red',
      `bands at rows 60, 230, 250, 470, 490, 680: ${droppedBands.join(' ')}`);

    // 8. The window grows back while the context is lost: the scene takes
    // the new size when the context returns (the dropped photograph cut for
    // 1080 x 720 ends its first band at row 225 again).
    await page.evaluate(`new Promise((resolve) => {
      document.getElementById('paper').addEventListener('webglcontextlost', () => resolve(), { once: true });
      window.__loseContext.loseContext();
    })`);
    await page.send('Emulation.setDeviceMetricsOverride', {
      width: VIEW.width, height: VIEW.height, deviceScaleFactor: VIEW.ratio, mobile: false,
    });
    await page.waitFor(`document.getElementById('paper').width === ${SURFACE.width}`, 20000, 'the canvas to grow back');
    await page.evaluate(`new Promise((resolve) => {
      document.getElementById('paper').addEventListener('webglcontextrestored', () => requestAnimationFrame(() => resolve()), { once: true });
      window.__loseContext.restoreContext();
    })`);
    await restingFrames('restore at a new size');
    const regrown = await shot('12-regrown');
    const regrownBands = bandRows(regrown, [60, 215, 235, 480, 505, 680]);
    check('Web.SizeChangedWhileLostIsTakenUp',
      regrownBands.join(' ') === 'blue/blue blue/blue green/green green/green red/red red/red',
      `bands at rows 60, 215, 235, 480, 505, 680: ${regrownBands.join(' ')}`);

    // 9. Save PNG: the file holds the picture on the canvas, not an empty
    // drawing buffer.
    const downloads = join(workDir, 'downloads');
    mkdirSync(downloads);
    const saved = new Promise((resolve) => browser.on((message) => {
      if (message.method === 'Browser.downloadProgress' && message.params.state === 'completed') resolve(message.params);
    }));
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true });
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 's', code: 'KeyS', text: 's', windowsVirtualKeyCode: 83 });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 's', code: 'KeyS', windowsVirtualKeyCode: 83 });
    const download = await Promise.race([saved, sleep(20000).then(() => null)]);
    if (!download) {
      check('Web.SavePngHoldsThePicture', false, 'no download within 20 s');
    } else {
      const file = decodePng(readFileSync(join(downloads, download.guid)));
      const same = file.width === regrown.width && file.height === regrown.height;
      const { mean } = same ? compare(file, regrown, await controlMasks()) : { mean: Infinity };
      check('Web.SavePngHoldsThePicture', same && mean < 2,
        `${file.width}x${file.height} saved, mean difference to the screen ${mean.toFixed(2)}`);
    }

    const glError = await page.evaluate(`document.getElementById('paper').getContext('webgl').getError()`);
    check('Web.NoGLError', glError === 0, `glGetError ${glError}`);

    await toolChecks(browser, url);
  } finally {
    await browser.close();
    server.kill();
    rmSync(workDir, { recursive: true, force: true });
  }
  check('Web.NoConsoleError', consoleProblems.length === 0, consoleProblems.join('\n     '));
  const failed = results.filter((r) => !r.ok);
  console.log(failed.length ? `${failed.length} of ${results.length} checks failed` : `all ${results.length} checks passed`);
  process.exit(failed.length ? 1 : 0);
}

// A tab at a viewport whose refreshes run on the test's clock, started and
// set up (its first half second played at 60 Hz).
async function clockedPage(browser, url, view, consoleProblems) {
  const page = await browser.newPage();
  page.onEvent((method, params) => {
    if (method === 'Runtime.exceptionThrown') {
      consoleProblems.push(`exception: ${params.exceptionDetails.exception?.description || params.exceptionDetails.text}`);
    } else if (method === 'Runtime.consoleAPICalled' && params.type === 'error') {
      consoleProblems.push(`console.error: ${params.args.map((a) => a.value ?? a.description).join(' ')}`);
    }
  });
  await page.send('Runtime.enable');
  await page.send('Page.enable');
  await page.send('Emulation.setDeviceMetricsOverride', {
    width: view.width, height: view.height, deviceScaleFactor: view.ratio, mobile: !!view.mobile,
  });
  if (view.mobile) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: CLOCK });
  await page.send('Page.navigate', { url: `${url}?seed=${SEED}` });
  await page.waitFor(`document.body && document.body.dataset.state === 'running'`, 20000, 'the clocked page to start');
  await page.evaluate('window.__clock.run(60, 500)');
  return page;
}

async function toolChecks(browser, url) {
  const problems = [];
  const view = { width: 540, height: 360, ratio: 1 };
  const at = ([fx, fy]) => ({ x: fx * view.width, y: fy * view.height });
  const play = (page, hertz, ms) => page.evaluate(`window.__clock.run(${hertz}, ${ms})`);
  const mouse = (page, type, point, extra = {}) => page.send('Input.dispatchMouseEvent', { type, ...point, ...extra });
  const key = async (page, keyName, modifiers = 0) => {
    const code = `Key${keyName.toUpperCase()}`;
    const vk = keyName.toUpperCase().charCodeAt(0);
    await page.send('Input.dispatchKeyEvent', { type: 'keyDown', key: keyName, code, modifiers, windowsVirtualKeyCode: vk });
    await page.send('Input.dispatchKeyEvent', { type: 'keyUp', key: keyName, code, modifiers, windowsVirtualKeyCode: vk });
  };
  const click = async (page, selector) => {
    const [x, y] = await page.evaluate(`(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2]; })()`);
    await mouse(page, 'mouseMoved', { x, y });
    await mouse(page, 'mousePressed', { x, y }, { button: 'left', buttons: 1, clickCount: 1 });
    await mouse(page, 'mouseReleased', { x, y }, { button: 'left', buttons: 0, clickCount: 1 });
  };
  // A tap held for 100 ms of the page's clock, the mouse then parked.
  const tap = async (page, point, hertz = 60) => {
    await mouse(page, 'mouseMoved', at(point));
    await mouse(page, 'mousePressed', at(point), { button: 'left', buttons: 1, clickCount: 1 });
    await play(page, hertz, 100);
    await mouse(page, 'mouseReleased', at(point), { button: 'left', buttons: 0, clickCount: 1 });
    await mouse(page, 'mouseMoved', { x: view.width - 1, y: 1 });
  };
  let shots = 0;
  const shot = async (page, name) => {
    const png = await page.screenshot();
    if (options.shots) writeFileSync(join(options.shots, `tools-${String(++shots).padStart(2, '0')}-${name}.png`), png);
    return decodePng(png);
  };
  const masksOf = async (page) => (await page.evaluate(`['hint', 'keys', 'tools', 'message', 'brush'].map((id) => {
      const e = document.getElementById(id);
      if (!e || e.hidden || getComputedStyle(e).display === 'none') return null;
      const r = e.getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom];
    }).filter(Boolean)`)).map(([l, t, r, b]) => ({
    x0: Math.floor((l - 8) * view.ratio), y0: Math.floor((t - 8) * view.ratio),
    x1: Math.ceil((r + 8) * view.ratio), y1: Math.ceil((b + 8) * view.ratio),
  }));
  const same = (a, b, masks) => {
    const { mean, off } = compare(a, b, masks);
    return { ok: mean < 0.5 && off < 0.002, text: `mean difference ${mean.toFixed(2)}, ${(off * 100).toFixed(2)} % off by more than 8` };
  };

  // 1. A tap and one second of painting, on displays of three rates: the
  // scene steps 60 times a second on each, so the pictures agree.
  const TAP_POINT = [0.4, 0.45];
  const paced = [];
  for (const hertz of [60, 120, 144]) {
    const page = await clockedPage(browser, url, view, problems);
    const before = await shot(page, `${hertz}hz-before`);
    await tap(page, TAP_POINT, hertz);
    await play(page, hertz, 900);
    paced.push({ hertz, before, picture: await shot(page, `${hertz}hz`), masks: await masksOf(page) });
    await page.close();
  }
  // Still wet after a second at 60 steps a second: twice the steps would
  // have spread it further.
  const painted = changedInDisc(paced[0].before, paced[0].picture, TAP_POINT, 0.03, paced[0].masks);
  for (const { hertz, picture, masks } of paced.slice(1)) {
    const agreement = same(picture, paced[0].picture, masks);
    check(`Web.PaintingAt${hertz}HzEqualsSixty`, agreement.ok && painted > 0.5,
      `one second after a tap at ${hertz} Hz against 60 Hz: ${agreement.text}; ` +
      `${(painted * 100).toFixed(0)} % of the pixels near the tap painted`);
  }

  // 2. Undo and redo, by keys and buttons, on one page at 60 Hz.
  const page = await clockedPage(browser, url, view, problems);
  const masks = await masksOf(page);
  const A = [0.3, 0.4], B = [0.7, 0.45];
  const bare = await shot(page, 'bare');
  await tap(page, A);
  await play(page, 60, 3000);
  const first = await shot(page, 'first');
  await tap(page, B);
  await play(page, 60, 3000);
  const both = await shot(page, 'both');
  const buttons = () => page.evaluate(`['undo', 'redo'].map((id) => document.getElementById(id).disabled ? '-' : id).join(' ')`);
  const pictures = { bare, first, both };
  // What each step does, what the canvas must show after it, and which of
  // the two buttons can be pressed then.
  const steps = [
    { how: 'Z', act: () => key(page, 'z'), shows: 'first', buttons: 'undo redo' },
    { how: 'the Redo button', act: () => click(page, '#redo'), shows: 'both', buttons: 'undo -' },
    { how: 'Ctrl+Z', act: () => key(page, 'z', 2), shows: 'first', buttons: 'undo redo' },
    { how: 'the Undo button', act: () => click(page, '#undo'), shows: 'bare', buttons: '- redo' },
    { how: 'Z with nothing left', act: () => key(page, 'z'), shows: 'bare', buttons: '- redo' },
    { how: 'Y', act: () => key(page, 'y'), shows: 'first', buttons: 'undo redo' },
    { how: 'Ctrl+Shift+Z', act: () => key(page, 'Z', 2 | 8), shows: 'both', buttons: 'undo -' },
  ];
  const log = [];
  let stepsOk = true;
  for (const step of steps) {
    await step.act();
    await mouse(page, 'mouseMoved', { x: view.width - 1, y: 1 });
    await play(page, 60, 300);
    const now = await shot(page, step.how.replace(/\W+/g, '-'));
    const agreement = same(now, pictures[step.shows], masks);
    const state = await buttons();
    const ok = agreement.ok && state === step.buttons;
    stepsOk = stepsOk && ok;
    log.push(`${step.how}: ${ok ? 'ok' : `against ${step.shows} ${agreement.text}, buttons ${state}`}`);
  }
  const tookB = changedInDisc(first, both, B, 0.03, masks);
  check('Web.UndoAndRedoReplayTheSession', stepsOk && tookB > 0.5,
    `${(tookB * 100).toFixed(0)} % of the pixels near the second tap painted; ${log.join('; ')}`);

  // 3. A slider: saturation 0 greys the paint of the next tap, and the
  // change holds through a replay and a reset.
  const C = [0.5, 0.3];
  await key(page, 'b');
  const sliderRange = await page.evaluate(`(() => {
    const s = document.querySelector('#brush input[data-control="2"]');
    const range = [s.min, s.max, s.value].join(' ');
    s.value = '0';
    s.dispatchEvent(new Event('input', { bubbles: true }));
    return range;
  })()`);
  // Closed again, so that it covers nothing the pictures compare.
  await key(page, 'b');
  const grey = (picture, point, before) => {
    // The chroma of the pixels the paint changed, over that of the same
    // pixels before.
    const cx = point[0] * picture.width, cy = point[1] * picture.height, r = 0.04 * picture.width;
    let now = 0, was = 0, count = 0;
    for (let y = Math.floor(cy - r); y < cy + r; ++y) {
      for (let x = Math.floor(cx - r); x < cx + r; ++x) {
        const i = (y * picture.width + x) * 4;
        if (!differs(picture, before, i, 30)) continue;
        const chroma = (p) => Math.max(p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]) - Math.min(p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]);
        now += chroma(picture);
        was += chroma(before);
        count += 1;
      }
    }
    return count > 20 ? now / Math.max(was, 1) : Infinity;
  };
  await tap(page, C);
  await play(page, 60, 3000);
  const greyed = await shot(page, 'grey');
  const greyness = grey(greyed, C, both);
  const colourfulness = grey(first, A, bare);
  await key(page, 'z');
  await play(page, 60, 300);
  await key(page, 'y');
  await play(page, 60, 300);
  const replayed = same(await shot(page, 'grey-replayed'), greyed, masks);
  await key(page, 'r');
  await play(page, 60, 300);
  await tap(page, C);
  await play(page, 60, 3000);
  const afterReset = grey(await shot(page, 'grey-after-reset'), C, bare);
  check('Web.SliderSetsTheBrushFromItsFrame',
    sliderRange === '0 3 1.2' && greyness < 0.8 && colourfulness > 1.1 && replayed.ok && afterReset < 0.8,
    `saturation slider ${sliderRange}; paint's chroma over the background's: ${greyness.toFixed(2)} at 0, ` +
    `${colourfulness.toFixed(2)} at the scene's own; after undo and redo ${replayed.text}; after a reset ${afterReset.toFixed(2)}`);

  // 4. A drag that runs along the tools and is released there: the canvas
  // keeps the pointer, so the drops go on under the tools (their paint
  // spreads out above them), the stroke ends there, and the next tap
  // paints while a bare move does not.
  await key(page, 'r');
  await play(page, 60, 300);
  const clean = await shot(page, 'clean');
  const bar = await page.evaluate(`(() => { const r = document.getElementById('tools').getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom]; })()`);
  const middle = (bar[1] + bar[3]) / 2;
  await mouse(page, 'mouseMoved', { x: bar[0] + 20, y: bar[1] - 40 });
  await mouse(page, 'mousePressed', { x: bar[0] + 20, y: bar[1] - 40 }, { button: 'left', buttons: 1, clickCount: 1 });
  await play(page, 60, 50);
  for (let i = 0; i <= 12; ++i) {
    await mouse(page, 'mouseMoved', { x: bar[0] + 20 + (bar[2] - bar[0] - 40) * i / 12, y: middle }, { button: 'left', buttons: 1 });
    await play(page, 60, 20);
  }
  await mouse(page, 'mouseReleased', { x: bar[2] - 20, y: middle }, { button: 'left', buttons: 0, clickCount: 1 });
  const MOVE_FROM = [0.1, 0.2], MOVE_TO = [0.4, 0.2], Q = [0.75, 0.25];
  for (let i = 0; i <= 8; ++i) {
    await mouse(page, 'mouseMoved', at([MOVE_FROM[0] + (MOVE_TO[0] - MOVE_FROM[0]) * i / 8, MOVE_FROM[1]]));
    await play(page, 60, 20);
  }
  await tap(page, Q);
  await play(page, 60, 3000);
  const released = await shot(page, 'released');
  const aboveBarEnd = changedInDisc(clean, released, [(bar[2] - 40) / view.width, (bar[1] - 20) / view.height], 0.02, masks);
  const atQ = changedInDisc(clean, released, Q, 0.03, masks);
  const alongMove = pathCoverage(clean, released, MOVE_FROM, MOVE_TO, 0.02, masks);
  check('Web.DragOverTheToolsKeepsPainting', aboveBarEnd > 0.3 && atQ > 0.5 && alongMove < 0.05,
    `${(aboveBarEnd * 100).toFixed(0)} % changed above the drag's end on the tools; ` +
    `${(atQ * 100).toFixed(0)} % near the next tap; paint along a bare move ${(alongMove * 100).toFixed(0)} %`);
  const keysHint = await page.evaluate(`(() => { const e = document.getElementById('keys'); const r = e.getBoundingClientRect();
    return { shown: getComputedStyle(e).display !== 'none' && r.width > 0 && r.left >= 0 && r.right <= innerWidth, text: e.textContent }; })()`);
  check('Web.KeysAreShownWithAKeyboard', keysHint.shown && /Z undo/.test(keysHint.text) && /Y redo/.test(keysHint.text),
    `"${keysHint.text}", ${keysHint.shown ? 'shown' : 'not shown'}`);
  await page.close();

  // 5. A phone: every control a finger's size, on the screen, none over
  // another, the brush open; no key hint without a keyboard.
  const phone = await clockedPage(browser, url, { width: 390, height: 844, ratio: 2, mobile: true }, problems);
  await phone.evaluate(`document.getElementById('brush-toggle').click()`);
  const layout = await phone.evaluate(`(() => {
    const boxes = [...document.querySelectorAll('#tools .tool, #brush input')].map((e) => {
      const r = e.getBoundingClientRect();
      return { name: e.id || e.dataset.control || e.textContent.trim(), l: r.left, t: r.top, r: r.right, b: r.bottom };
    });
    const keys = getComputedStyle(document.getElementById('keys')).display;
    const panels = ['tools', 'brush'].map((id) => document.getElementById(id).getBoundingClientRect())
      .map((r) => ({ l: r.left, t: r.top, r: r.right, b: r.bottom }));
    return { boxes, keys, panels, width: innerWidth, height: innerHeight };
  })()`);
  const overlap = (a, b) => a.l < b.r - 0.5 && b.l < a.r - 0.5 && a.t < b.b - 0.5 && b.t < a.b - 0.5;
  const faults = [];
  for (const box of layout.boxes) {
    if (box.r - box.l < 44 || box.b - box.t < 44) faults.push(`${box.name} ${(box.r - box.l).toFixed(0)}x${(box.b - box.t).toFixed(0)}`);
    if (box.l < 0 || box.t < 0 || box.r > layout.width || box.b > layout.height) faults.push(`${box.name} off the screen`);
  }
  layout.boxes.forEach((a, i) => layout.boxes.slice(i + 1).forEach((b) => {
    if (overlap(a, b)) faults.push(`${a.name} over ${b.name}`);
  }));
  if (overlap(layout.panels[0], layout.panels[1])) faults.push('the brush over the tools');
  if (layout.keys !== 'none') faults.push('a key hint on a phone');
  check('Web.ControlsFitAFinger', faults.length === 0 && layout.boxes.length === 11,
    `${layout.boxes.length} controls on ${layout.width}x${layout.height}${faults.length ? `: ${faults.join(', ')}` : ', each at least 44 px'}`);
  await phone.close();
  check('Web.ClockedPagesWithoutConsoleError', problems.length === 0, problems.join('\n     '));
}

if (options.shots) mkdirSync(options.shots, { recursive: true });
main().catch((error) => {
  console.error(`page_test: ${error.stack || error}`);
  process.exit(1);
});
