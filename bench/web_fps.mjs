// Frames per second of the web page in headless Chromium (WebGL on
// SwiftShader), at a 1080 x 1920 canvas with about 100 live drops, and the
// share of the frame the effect's passes take. Four phases in one page,
// each timed over the same number of animation frames:
//   paint   the page's own frames while a finger circles the canvas, moving
//           at the rate that holds 100 drops (below)
//   rest    the scene's frames with no drop left: the composite alone
//   reference  the native benchmarks' reference pass, in WebGL
//   floor   frames that only clear the canvas: what Chromium's own frame
//           costs (compositing the canvas onto the page, presenting)
// The effect's share of a painting frame is 1 - floor / paint, in time per
// frame. Main-thread time is the time inside the page's frame callback (the
// module's update and the issuing of its GL calls); SwiftShader draws in
// the GPU process, so most of a frame is not on the main thread.
// The page steps the scene 60 times a second off the animation frame's time
// and draws only at a refresh where a step is due. Refreshes here come as
// fast as Chromium gives them, so the harness hands the page a display
// clock of its own that moves one step a refresh: every painting and
// resting frame is one step, drawn, and the moves a frame are moves a step.
// Not a test: it prints a markdown section and fails only when the page
// does not run.
//
//   node bench/web_fps.mjs --site DIR [--chromium PATH] [--frames N]
//                          [--moves-per-frame R] [--rows FILE]
//
// --rows takes the native benchmark's rows (scripts/bench.sh writes them):
// its paint model, the same code as the module's, tells how many moves a
// frame the circling finger needs to hold 100 drops at this size. Without
// it, --moves-per-frame (default 2.5) is used.
import { readFileSync } from 'node:fs';
import { Browser, sleep } from '../web/tests/cdp.mjs';
import { decodePng } from '../web/tests/png.mjs';
import { findChromium, readOptions, serve } from '../web/tests/site.mjs';

const options = readOptions({ site: '', chromium: process.env.CHROMIUM || '', frames: '120', movesPerFrame: '', rows: '' },
  'node bench/web_fps.mjs --site DIR [--chromium PATH] [--frames N] [--moves-per-frame R] [--rows FILE]', 'web_fps');

// A 1080 x 1920 canvas: the page's canvas fills the viewport at the
// device's pixel ratio.
const VIEW = { width: 540, height: 960, ratio: 2 };
const SURFACE = { width: VIEW.width * VIEW.ratio, height: VIEW.height * VIEW.ratio };
const DROPS = 100;
const SEED = 1234;
const FRAMES = Number.parseInt(options.frames, 10);
// Frames before timing: every drop of the first generation has dried and
// been replaced by then, as in the native frame benchmark.
const WARM_UP_FRAMES = 120;
const PAGE_TIMEOUT_MS = 60000;
// How long one phase's frames may take before the run gives up.
const PHASE_TIMEOUT_MS = PAGE_TIMEOUT_MS * 5;
// The circle painted: at least this share of the finger's points must show
// paint after the painting phase.
const PAINTED_SHARE = 0.9;

function movesPerFrame() {
  if (options.movesPerFrame) return { rate: Number.parseFloat(options.movesPerFrame), from: 'given' };
  if (options.rows) {
    for (const line of readFileSync(options.rows, 'utf8').split('\n')) {
      const fields = line.split('\t');
      if (fields[0] !== `paint/drops:${DROPS}` || fields[1] === 'error') continue;
      const counter = fields.find((f) => f.startsWith('moves_per_frame='));
      if (counter) return { rate: Number.parseFloat(counter.split('=')[1]), from: 'the native paint model' };
    }
    throw new Error(`no paint/drops:${DROPS} row with moves_per_frame in ${options.rows}`);
  }
  return { rate: 2.5, from: 'the default' };
}

// Installed before the page's scripts: keeps the module when the page makes
// it, and runs each animation frame through a hook that feeds the gesture
// and times the frame. The finger is the native benchmark's: a circle of
// radius 0.3 of the shorter side about the middle, in steps of 5 % of the
// width, each of which lays one drop.
const HARNESS = `(() => {
  const bench = { module: null, phase: 'idle', credit: 0, rate: 0, next: 1, points: [],
                  starts: [], busy: [], frames: 0, undrawn: 0, now: 0 };
  Object.defineProperty(window, '__bench', { value: bench });
  const STEP_MS = 1000 / 60;
  const DREW = 1;
  // The display clock the page sees: one step of the scene a refresh.
  bench.tick = () => (bench.now += STEP_MS);
  let made;
  Object.defineProperty(window, 'createWaterColorModule', {
    configurable: true,
    get: () => made,
    set: (factory) => {
      made = (options) => factory(options).then((module) => {
        // Counts the painting frames that drew no step: their timing would
        // be of refreshes that cost nothing.
        const advance = module._wcAdvance;
        module._wcAdvance = (now) => {
          const answer = advance(now);
          if (bench.phase === 'paint' && !(answer & DREW)) bench.undrawn += 1;
          return answer;
        };
        bench.module = module;
        return module;
      });
    },
  });
  const w = ${SURFACE.width}, h = ${SURFACE.height};
  const radius = 0.3 * Math.min(w, h);
  const step = 0.05 * w;
  const angle = 2 * Math.asin(Math.min(1, step / (2 * radius)));
  const count = Math.max(3, Math.round(2 * Math.PI / angle));
  for (let k = 0; k < count; ++k) {
    const a = 2 * Math.PI * k / count;
    bench.points.push([(0.5 * w + radius * Math.cos(a)) / w, (0.5 * h + radius * Math.sin(a)) / h]);
  }
  const MOVE = 1;
  bench.feed = () => {
    for (bench.credit += bench.rate; bench.credit >= 1; bench.credit -= 1) {
      const [x, y] = bench.points[bench.next];
      bench.next = (bench.next + 1) % bench.points.length;
      bench.module._wcPointer(MOVE, x, y);
    }
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request(() => {
    if (bench.phase === 'paint') bench.feed();
    const start = performance.now();
    callback(bench.tick());
    bench.frames += 1;
    if (bench.phase === 'paint') {
      bench.starts.push(start);
      bench.busy.push(performance.now() - start);
    }
  });
  // A loop of the harness's own, frame after frame, for the phases in
  // which the page has nothing to draw. A frame that throws ends it with
  // the error, not with a loop that never finishes.
  bench.loop = (frames, draw) => new Promise((resolve, reject) => {
    const starts = [], busy = [];
    const tick = () => {
      const start = performance.now();
      try {
        draw(starts.length);
      } catch (error) {
        reject(error);
        return;
      }
      starts.push(start);
      busy.push(performance.now() - start);
      if (starts.length < frames) request(tick);
      else resolve({ starts, busy });
    };
    request(tick);
  });
})();`;

function summary({ starts, busy }) {
  // Frames from the first start to the last: one fewer intervals.
  const seconds = (starts[starts.length - 1] - starts[0]) / 1000;
  const sorted = [...busy].sort((a, b) => a - b);
  return {
    fps: (starts.length - 1) / seconds,
    msPerFrame: (1000 * seconds) / (starts.length - 1),
    mainMs: sorted[Math.floor(sorted.length / 2)],
  };
}

const fixed = (value, digits) => value.toFixed(digits);

// A page's promise that may never settle (a frame loop the page stopped)
// fails the run after timeoutMs instead of holding it.
function within(promise, timeoutMs, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${timeoutMs} ms waiting for ${what}`)), timeoutMs);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// The share of the finger's points (fractions of the canvas) around which
// the two screenshots differ: whether the gesture painted at all.
function paintedShare(before, after, points) {
  const RADIUS = 6, THRESHOLD = 30;
  let painted = 0;
  for (const [fx, fy] of points) {
    const cx = Math.round(fx * before.width), cy = Math.round(fy * before.height);
    let changed = 0, count = 0;
    for (let y = cy - RADIUS; y <= cy + RADIUS; ++y) {
      for (let x = cx - RADIUS; x <= cx + RADIUS; ++x) {
        const i = (y * before.width + x) * 4;
        count += 1;
        const d = Math.abs(before.rgba[i] - after.rgba[i]) + Math.abs(before.rgba[i + 1] - after.rgba[i + 1]) +
          Math.abs(before.rgba[i + 2] - after.rgba[i + 2]);
        if (d > THRESHOLD) changed += 1;
      }
    }
    if (changed * 2 > count) painted += 1;
  }
  return painted / points.length;
}

async function main() {
  const chromium = findChromium(options.chromium);
  if (!chromium) throw new Error('no chromium on PATH (scripts/install-deps.sh installs it; or pass --chromium PATH)');
  const { rate, from } = movesPerFrame();
  const { server, url } = await serve(options.site);
  // Frames as fast as they come, not at the screen's rate: the floor
  // would otherwise be the frame rate limit, not Chromium's cost.
  const browser = await Browser.launch(chromium, ['--disable-gpu-vsync', '--disable-frame-rate-limit']);
  try {
    const page = await browser.firstPage();
    const problems = [];
    page.onEvent((method, params) => {
      if (method === 'Runtime.exceptionThrown') {
        problems.push(params.exceptionDetails.exception?.description || params.exceptionDetails.text);
      }
    });
    await page.send('Runtime.enable');
    await page.send('Page.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {
      width: VIEW.width, height: VIEW.height, deviceScaleFactor: VIEW.ratio, mobile: false,
    });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: HARNESS });
    await page.send('Page.navigate', { url: `${url}?seed=${SEED}` });
    await page.waitFor('document.body && document.body.dataset.state', PAGE_TIMEOUT_MS, 'the page to start');
    const state = await page.evaluate('document.body.dataset.state');
    if (state !== 'running') throw new Error(`the page did not start (state ${state})`);
    if (!(await page.evaluate('window.__bench.module !== null'))) throw new Error('the harness did not see the module');
    const canvas = await page.evaluate(`(() => { const c = document.getElementById('paper'); return [c.width, c.height]; })()`);
    if (canvas[0] !== SURFACE.width || canvas[1] !== SURFACE.height) {
      throw new Error(`canvas ${canvas[0]}x${canvas[1]}, want ${SURFACE.width}x${SURFACE.height}`);
    }
    const renderer = await page.evaluate(`(() => {
      const gl = document.getElementById('paper').getContext('webgl');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : (gl ? gl.getParameter(gl.RENDERER) : 'none');
    })()`);

    // Paint: the finger goes down through the page (which wakes its loop),
    // then the harness moves it frame by frame; the page draws because the
    // scene asks.
    // The page at rest: no frame for a second.
    const waitForRest = async (what) => {
      for (const end = Date.now() + PHASE_TIMEOUT_MS; Date.now() < end;) {
        await sleep(250);
        const before = await page.evaluate('window.__bench.frames');
        await sleep(1000);
        const after = await page.evaluate('window.__bench.frames');
        if (after > 0 && after === before) return;
      }
      throw new Error(`the page did not come to rest ${what}`);
    };
    await waitForRest('after its start');
    const bare = decodePng(await page.screenshot());
    const first = await page.evaluate(`(() => { const b = window.__bench; b.rate = ${rate}; return b.points[0]; })()`);
    const at = ([fx, fy]) => ({ x: fx * VIEW.width, y: fy * VIEW.height });
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at(first) });
    await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at(first), button: 'left', buttons: 1, clickCount: 1 });
    await page.evaluate(`window.__bench.phase = 'paint'`);
    await page.waitFor(`window.__bench.starts.length >= ${WARM_UP_FRAMES}`, PAGE_TIMEOUT_MS * 5, 'the warm-up frames');
    await page.evaluate(`window.__bench.starts.length = 0; window.__bench.busy.length = 0; window.__bench.undrawn = 0`);
    await page.waitFor(`window.__bench.starts.length >= ${FRAMES}`, PHASE_TIMEOUT_MS, 'the painting frames');
    const paint = summary(await page.evaluate(`({ starts: window.__bench.starts.slice(0, ${FRAMES}), busy: window.__bench.busy.slice(0, ${FRAMES}) })`));
    const undrawn = await page.evaluate('window.__bench.undrawn');
    if (undrawn) throw new Error(`${undrawn} of the painting frames drew no step`);
    const painted = paintedShare(bare, decodePng(await page.screenshot()), await page.evaluate('window.__bench.points'));
    if (painted < PAINTED_SHARE) {
      throw new Error(`the finger painted at ${fixed(100 * painted, 0)} % of its points, want at least ${fixed(100 * PAINTED_SHARE, 0)} %`);
    }

    // Rest: the finger lifts, the drops dry, the page stops; then the
    // scene's frames with no drop, as a host that kept drawing would get.
    await page.evaluate(`window.__bench.phase = 'idle'`);
    const last = await page.evaluate(`window.__bench.points[window.__bench.next]`);
    await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at(last), button: 'left', buttons: 0, clickCount: 1 });
    await waitForRest('after the finger lifted');
    // Each call is a refresh with a step due; at rest the scene draws the
    // step and asks for nothing more.
    const rest = summary(await within(page.evaluate(`window.__bench.loop(${FRAMES}, () => {
      const answer = window.__bench.module._wcAdvance(window.__bench.tick());
      if (answer !== 1) throw new Error('a resting frame answered ' + answer + ', want a drawn step and no more');
    })`), PHASE_TIMEOUT_MS, 'the resting frames'));

    // Reference: the native benchmarks' floor, in WebGL: one full-screen
    // pass onto the canvas that samples three textures of the sizes the
    // composite reads (the canvas's, 60 % and 2.5 % a side) and blends them.
    const reference = summary(await within(page.evaluate(`(() => {
      const gl = document.getElementById('paper').getContext('webgl');
      const shader = (type, source) => {
        const s = gl.createShader(type);
        gl.shaderSource(s, source);
        gl.compileShader(s);
        return s;
      };
      const program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER, \`
        attribute vec2 aPosition;
        varying vec2 vUv;
        void main() { vUv = aPosition * 0.5 + 0.5; gl_Position = vec4(aPosition, 0.0, 1.0); }\`));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER, \`
        precision highp float;
        uniform sampler2D uBackground;
        uniform sampler2D uDensity;
        uniform sampler2D uAlpha;
        varying vec2 vUv;
        void main() {
          vec4 bg = texture2D(uBackground, vUv);
          vec4 density = texture2D(uDensity, vUv);
          float alpha = texture2D(uAlpha, vUv).a;
          gl_FragColor = vec4(mix(bg.rgb, bg.rgb * density.rgb, alpha), 1.0);
        }\`));
      gl.bindAttribLocation(program, 0, 'aPosition');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error('the reference pass does not build');
      gl.useProgram(program);
      const sizes = [[${SURFACE.width}, ${SURFACE.height}], [${Math.floor(SURFACE.width * 0.6)}, ${Math.floor(SURFACE.height * 0.6)}],
                     [${Math.floor(SURFACE.width * 0.025)}, ${Math.floor(SURFACE.height * 0.025)}]];
      ['uBackground', 'uDensity', 'uAlpha'].forEach((name, unit) => {
        const [w, h] = sizes[unit];
        const texels = new Uint8Array(w * h * 4);
        for (let i = 0; i < texels.length; ++i) texels[i] = (i * 37 + (i >> 12)) & 255;
        gl.activeTexture(gl.TEXTURE0 + unit);
        gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, texels);
        gl.uniform1i(gl.getUniformLocation(program, name), unit);
      });
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      gl.enableVertexAttribArray(0);
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, ${SURFACE.width}, ${SURFACE.height});
      gl.disable(gl.BLEND);
      gl.disable(gl.SCISSOR_TEST);
      return window.__bench.loop(${FRAMES}, () => gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4));
    })()`), PHASE_TIMEOUT_MS, 'the reference frames'));

    // Floor: a clear of the canvas a frame, a colour of its own each time
    // so that every frame is a new picture.
    const floor = summary(await within(page.evaluate(`(() => {
      const gl = document.getElementById('paper').getContext('webgl');
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.viewport(0, 0, ${SURFACE.width}, ${SURFACE.height});
      return window.__bench.loop(${FRAMES}, (k) => {
        gl.clearColor((k % 7) / 7, 0.5, 0.5, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
      });
    })()`), PHASE_TIMEOUT_MS, 'the floor frames'));
    if (problems.length) throw new Error(`the page threw: ${problems[0]}`);

    const share = (s) => Math.max(0, 1 - floor.msPerFrame / s.msPerFrame);
    const version = (await browser.send('Browser.getVersion')).product;
    const out = [];
    out.push('### Web page');
    out.push('');
    out.push(`\`bench/web_fps.mjs\`: the page in headless ${version}, WebGL on ${renderer}, a ${SURFACE.width} × ${SURFACE.height}`);
    out.push(`canvas (${VIEW.width} × ${VIEW.height} at a pixel ratio of ${VIEW.ratio}), ${FRAMES} frames a phase after ${WARM_UP_FRAMES} frames of warm-up,`);
    out.push('frame rate not limited, each frame one step of the scene drawn (the harness\'s display');
    out.push('clock). Painting: a finger circling the canvas as in the native frame benchmark,');
    out.push(`${fixed(rate, 2)} moves a frame (${from}), which holds about ${DROPS} drops; paint seen at`);
    out.push(`${fixed(100 * painted, 0)} % of the finger's points. At rest: the scene's frames with no drop (the`);
    out.push('composite alone); reference: the native benchmarks\' pass');
    out.push('(one full-screen pass sampling three textures); floor: frames that only clear the canvas,');
    out.push('what Chromium\'s own frame costs. The effect\'s share is 1 − floor ÷ frame, in time a frame;');
    out.push('main thread: the median time inside the frame callback (the module\'s update and the');
    out.push('issuing of its GL calls; SwiftShader draws in the GPU process).');
    out.push('');
    out.push('| phase | frames per second | ms a frame | main thread, ms a frame | ÷ reference | effect\'s share |');
    out.push('|---|---:|---:|---:|---:|---:|');
    const phases = [[`painting, about ${DROPS} drops`, paint, true], ['at rest (composite only)', rest, true],
      ['reference (one pass, three textures)', reference, false], ['floor (clear only)', floor, false]];
    for (const [name, s, effect] of phases) {
      out.push(`| ${name} | ${fixed(s.fps, 1)} | ${fixed(s.msPerFrame, 1)} | ${fixed(s.mainMs, 2)} | ` +
        `${fixed(s.msPerFrame / reference.msPerFrame, 2)}× | ${effect ? `${fixed(100 * share(s), 0)} %` : '—'} |`);
    }
    out.push('');
    console.log(out.join('\n'));
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  console.error(`web_fps: ${error.message}`);
  process.exit(1);
});
