'use strict';

// The page's driver: sizes the canvas, turns pointer events into the scene's
// touches and hovers, hands photographs in, takes strokes back and brings
// them back, sets the brush, and asks for display refreshes only while the
// scene wants frames or input has just arrived, so a resting page costs
// nothing. The module steps the scene 60 times a second whatever the
// display's rate and draws only at a refresh where a step is due.
(() => {
  // Pointer kinds, as the module's wcPointer takes them.
  const DOWN = 0, MOVE = 1, UP = 2, ALT_DOWN = 3, ALT_MOVE = 4, ALT_UP = 5;
  const HOVER_ENTER = 6, HOVER_MOVE = 7, HOVER_EXIT = 8;
  // A canvas larger than this a side, or than the context's texture,
  // renderbuffer and viewport limits, is drawn smaller and scaled up by the
  // browser: the background and the painting are textures of its size, and
  // beyond a 4K screen the frames cost more than they show.
  const MAX_SIDE = 4096;
  // A window being dragged larger sends a stream of sizes; the scene is
  // set up afresh only once the size has settled.
  const RESIZE_SETTLE_MS = 150;

  const canvas = document.getElementById('paper');
  const hint = document.getElementById('hint');
  const message = document.getElementById('message');
  const dropZone = document.getElementById('drop-zone');
  const photoInput = document.getElementById('photo');
  const undoButton = document.getElementById('undo');
  const redoButton = document.getElementById('redo');
  const brushPanel = document.getElementById('brush');
  const brushToggle = document.getElementById('brush-toggle');
  const sliders = Array.from(brushPanel.querySelectorAll('input[type=range]'));

  const params = new URLSearchParams(location.search);
  // A fixed seed makes the same gestures paint the same picture. Without
  // one the page picks one: a step back replays the session with it.
  const seed = (Number.parseInt(params.get('seed') || '0', 10) >>> 0) ||
    (crypto.getRandomValues(new Uint32Array(1))[0] || 1);

  let wc = null;          // the module, once loaded
  let running = false;    // a scene exists and draws
  let lost = false;       // the WebGL context is lost
  let pending = 0;        // the requested animation frame, if any
  let saveRequested = false;
  let photo = null;       // the decoded photograph, kept to cut anew on resize
  let photographs = 0;    // how many the user has given, shown to scripts as data-photographs
  let width = 0, height = 0;
  let resizeTimer = 0;
  let stroke = null;      // {id, alt}: the one pointer that paints
  let hoverId = null;     // the pen that hovers, if any
  let maxSide = MAX_SIDE; // lowered to the context's limits once it exists

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
    hint.classList.add('gone');
  }

  function surfaceSize() {
    const ratio = window.devicePixelRatio || 1;
    const box = canvas.getBoundingClientRect();
    let w = Math.round(box.width * ratio);
    let h = Math.round(box.height * ratio);
    const scale = Math.min(1, maxSide / Math.max(w, h, 1));
    w = Math.max(1, Math.floor(w * scale));
    h = Math.max(1, Math.floor(h * scale));
    return [w, h];
  }

  function wake() {
    if (running && !lost && !pending) pending = requestAnimationFrame(frame);
  }

  // Bits of wcAdvance's answer.
  const DREW = 1, MORE = 2;
  function frame(time) {
    pending = 0;
    if (!running || lost) return;
    const answer = wc._wcAdvance(time);
    // The drawing buffer holds a frame only until the task that drew it
    // ends, so the picture is saved at a refresh that drew one.
    if ((answer & DREW) && saveRequested) {
      saveRequested = false;
      savePicture();
    }
    if (answer & MORE) wake();
  }

  // The buttons say whether there is anything to take back or bring back.
  function showHistory() {
    const state = running ? wc._wcHistory() : 0;
    undoButton.disabled = !(state & 1);
    redoButton.disabled = !(state & 2);
  }

  function savePicture() {
    canvas.toBlob((blob) => {
      if (!blob) return;
      const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `watercolor-${stamp}.png`;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // The photograph scaled to cover the canvas, proportions kept, the
  // overflow cut evenly, on white paper where it is transparent.
  function coverPixels(bitmap, w, h) {
    const cut = document.createElement('canvas');
    cut.width = w;
    cut.height = h;
    const g = cut.getContext('2d', { willReadFrequently: true });
    g.fillStyle = '#fff';
    g.fillRect(0, 0, w, h);
    const scale = Math.max(w / bitmap.width, h / bitmap.height);
    const dw = bitmap.width * scale, dh = bitmap.height * scale;
    g.imageSmoothingQuality = 'high';
    g.drawImage(bitmap, (w - dw) / 2, (h - dh) / 2, dw, dh);
    return g.getImageData(0, 0, w, h).data;
  }

  // Hands the photograph in, cut for the canvas's current size; with
  // refresh the scene takes it up at once, otherwise at its next set-up.
  function handPhotoIn(refresh) {
    if (!photo || !running) return;
    const pixels = coverPixels(photo, width, height);
    const at = wc._malloc(pixels.length);
    if (!at) return;
    wc.HEAPU8.set(pixels, at);
    wc._wcPhotograph(at, width, height, refresh ? 1 : 0);
    wc._free(at);
    wake();
  }

  async function takePhoto(file) {
    if (!file) return;
    if (file.type && !file.type.startsWith('image/')) {
      showMessage(`“${file.name}” is not a picture.`);
      return;
    }
    try {
      const bitmap = await createImageBitmap(file);
      if (photo) photo.close();
      photo = bitmap;
      message.hidden = true;
      handPhotoIn(true);
      showHistory();
      photographs += 1;
      document.body.dataset.photographs = String(photographs);
    } catch (error) {
      showMessage(`This browser could not read “${file.name}” as a picture.`);
    }
  }

  function resizeTo(w, h) {
    if (w === width && h === height) return;
    width = w;
    height = h;
    canvas.width = w;
    canvas.height = h;
    if (running && !lost) fitScene();
  }

  // Sets the scene up afresh when the canvas has a size it was not set up
  // for (a resize, or one that happened while the context was lost).
  let sceneWidth = 0, sceneHeight = 0;
  function fitScene() {
    if (sceneWidth === width && sceneHeight === height) return;
    sceneWidth = width;
    sceneHeight = height;
    handPhotoIn(false);
    wc._wcResize(width, height);
    // A new surface starts a new session; the drop size the scene picks
    // depends on the surface.
    showHistory();
    if (!brushPanel.hidden) showBrush();
    wake();
  }

  // Position in fractions of the canvas, origin top-left, as the scene
  // takes touches.
  function send(kind, event) {
    const box = canvas.getBoundingClientRect();
    wc._wcPointer(kind, (event.clientX - box.left) / box.width, (event.clientY - box.top) / box.height);
    showHistory();
    wake();
  }

  function endHover(event) {
    if (hoverId === null || (event && event.pointerId !== hoverId)) return;
    if (event) send(HOVER_EXIT, event);
    hoverId = null;
  }

  canvas.addEventListener('pointerdown', (event) => {
    if (!running || stroke) return;  // one stroke at a time, like one finger
    // The right mouse button and a pen's barrel button paint the other way.
    const alt = event.button === 2 || (event.buttons & 2) !== 0;
    if (event.button !== 0 && event.button !== 2) return;
    event.preventDefault();
    // A pen that touches stops hovering, as on a tablet's own screen.
    if (hoverId === event.pointerId) endHover(event);
    stroke = { id: event.pointerId, alt };
    canvas.setPointerCapture(event.pointerId);
    send(alt ? ALT_DOWN : DOWN, event);
    hint.classList.add('gone');
  });

  canvas.addEventListener('pointermove', (event) => {
    if (!running) return;
    if (stroke && stroke.id === event.pointerId) {
      send(stroke.alt ? ALT_MOVE : MOVE, event);
    } else if (!stroke && event.pointerType === 'pen' && event.buttons === 0) {
      if (hoverId !== event.pointerId) {
        endHover(null);
        hoverId = event.pointerId;
        send(HOVER_ENTER, event);
      }
      send(HOVER_MOVE, event);
    }
  });

  function endStroke(event) {
    if (!stroke || stroke.id !== event.pointerId) return;
    send(stroke.alt ? ALT_UP : UP, event);
    stroke = null;
  }
  canvas.addEventListener('pointerup', endStroke);
  canvas.addEventListener('pointercancel', endStroke);
  // The capture keeps a drag that crosses the controls or leaves the page
  // painting; if the browser takes it away, the stroke ends there.
  canvas.addEventListener('lostpointercapture', endStroke);
  canvas.addEventListener('pointerleave', (event) => {
    if (running) endHover(event);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  function fadeOut() {
    if (!running) return;
    wc._wcFadeOut();
    showHistory();
    wake();
  }
  function reset() {
    if (!running) return;
    wc._wcReset();
    showHistory();
    wake();
  }
  // The module replays the session without the step (or with it again) at
  // the next refresh, once for all the steps taken until then; the canvas
  // shows the result, and painting goes on.
  function step(back) {
    if (!running || lost) return;
    // A stroke under way ends with the step.
    if (stroke) {
      try { canvas.releasePointerCapture(stroke.id); } catch (error) { /* already released */ }
      stroke = null;
    }
    hoverId = null;
    if (back) wc._wcUndo(); else wc._wcRedo();
    showHistory();
    wake();
  }

  // The sliders take their ranges and steps from the module's table of
  // brush controls, and show the value in force (the scene's own until
  // moved).
  function showBrush() {
    for (const slider of sliders) {
      const control = Number(slider.dataset.control);
      slider.min = String(wc._wcBrushControl(control, 0));
      slider.max = String(wc._wcBrushControl(control, 1));
      slider.step = String(wc._wcBrushControl(control, 2));
      slider.value = String(wc._wcBrushControl(control, 3));
      slider.parentElement.querySelector('output').textContent = Number(slider.value).toFixed(2);
    }
  }
  for (const slider of sliders) {
    slider.addEventListener('input', () => {
      if (!running) return;
      wc._wcSetBrush(Number(slider.dataset.control), Number(slider.value));
      slider.parentElement.querySelector('output').textContent = Number(slider.value).toFixed(2);
      wake();
    });
  }
  function toggleBrush() {
    brushPanel.hidden = !brushPanel.hidden;
    brushToggle.setAttribute('aria-expanded', String(!brushPanel.hidden));
    if (!brushPanel.hidden && running) showBrush();
  }
  function save() {
    if (!running || lost) return;
    saveRequested = true;
    wake();
  }

  document.getElementById('fade').addEventListener('click', fadeOut);
  document.getElementById('reset').addEventListener('click', reset);
  document.getElementById('save').addEventListener('click', save);
  undoButton.addEventListener('click', () => step(true));
  redoButton.addEventListener('click', () => step(false));
  brushToggle.addEventListener('click', toggleBrush);
  photoInput.addEventListener('change', () => {
    takePhoto(photoInput.files[0]);
    photoInput.value = '';
  });

  window.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    // Z and Ctrl+Z (Cmd+Z) step back; Shift+Z, Y and their Ctrl forms step
    // forward. Held down, they keep stepping.
    if (!event.altKey && (key === 'z' || key === 'y')) {
      if (event.target instanceof HTMLInputElement && event.target.type !== 'range') return;
      step(key === 'z' && !event.shiftKey);
      event.preventDefault();
      return;
    }
    if (event.ctrlKey || event.metaKey || event.altKey || event.repeat) return;
    switch (key) {
      case 'f': fadeOut(); break;
      case 'r': reset(); break;
      case 's': save(); break;
      case 'o': photoInput.click(); break;
      case 'b': toggleBrush(); break;
      default: return;
    }
    event.preventDefault();
  });

  // A photograph dropped anywhere on the page.
  let dragDepth = 0;
  const carriesFiles = (event) => Array.from(event.dataTransfer?.types || []).includes('Files');
  window.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    dragDepth += 1;
    dropZone.hidden = false;
  });
  window.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) dropZone.hidden = true;
  });
  window.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    dropZone.hidden = true;
    takePhoto(event.dataTransfer.files[0]);
  });

  // The browser may take the context away (a GPU reset, too many contexts)
  // and give it back. Emscripten's EGL keeps one context id for all of it,
  // so the engine cannot see the change itself: the page tells the scene.
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();  // asks the browser to restore it
    lost = true;
    if (pending) cancelAnimationFrame(pending);
    pending = 0;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    lost = false;
    if (!running) return;
    wc._wcContextRestored();
    fitScene();
    wake();
  });

  function sizeChanged() {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => resizeTo(...surfaceSize()), RESIZE_SETTLE_MS);
  }
  const observer = new ResizeObserver(sizeChanged);
  // The pixel ratio changes without a new layout size when the window moves
  // to another screen or the page is zoomed.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      sizeChanged();
      watchPixelRatio();
    }, { once: true });
  }

  function start() {
    [width, height] = surfaceSize();
    canvas.width = width;
    canvas.height = height;
    if (!wc._wcStart(width, height, seed)) {
      showMessage('This browser gives the page no WebGL, so there is nothing to paint on.');
      document.body.dataset.state = 'failed';
      return;
    }
    running = true;
    sceneWidth = width;
    sceneHeight = height;
    // The context exists now (the module made it), so its limits are known.
    const gl = canvas.getContext('webgl');
    if (gl) {
      const viewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
      maxSide = Math.min(MAX_SIDE, gl.getParameter(gl.MAX_TEXTURE_SIZE),
                         gl.getParameter(gl.MAX_RENDERBUFFER_SIZE), viewport[0], viewport[1]);
      if (Math.max(width, height) > maxSide) resizeTo(...surfaceSize());
    }
    document.body.dataset.state = 'running';
    showHistory();
    wake();
  }

  window.createWaterColorModule({
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: () => {
      running = false;
      showMessage('The painting stopped on an internal error; reload the page to start again.');
    },
  }).then((module) => {
    wc = module;
    start();
    observer.observe(canvas);
    watchPixelRatio();
  }, (error) => {
    showMessage(`The painting module did not load: ${error}`);
    document.body.dataset.state = 'failed';
  });
})();
