// The web build in a real browser, against the native program: each case loads the page in
// Debian's chromium, presses real keys, waits until the game is at rest and compares the canvas
// pixel for pixel with the native program's headless shot after the same keys. A failing step
// leaves the two pictures and their difference in the output folder.
//
//   node browser_test.mjs [--web build-web] [--native build] [--data data]
//                         [--out build/browser-tests] [--only REGEX]
//   node browser_test.mjs --frame-time [--web build-web] [--native build]
//
// --frame-time instead prints the browser's frame time on the largest campaign puzzle next to the
// native benchmark's (the README's figure).

import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

const kWidth = 800;
const kHeight = 600;
const kChromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
// Ticks the native run gives every key: past the longest timer the game runs (a notice shows
// three seconds, 180 ticks), so that its shot is the game at rest as the browser's is.
const kSettleTicks = 240;
const kReadyTimeoutMs = 60_000;
const kStillTimeoutMs = 20_000;
// A key that changes something shows as a new frame; one that may not (or is still waiting for
// the main loop) gets this long before the game's rest counts.
const kKeyTakenMs = 300;

// A face library whose first header has no count: the loader stops at once.
const kGarbledFaces = Buffer.from('garbage\0\xff', 'latin1');
// A well-formed face library without the templates the scenes name.
const kForeignFaces = Buffer.from('flach,1\r\n1,2,3,4,5,6,7,8,9,1\r\n', 'latin1');

// The storage key of the progress file, as the page keeps it (the program's file in the page's
// file system: HOME is /home/web_user).
const kProgressKey = 'vumo:/home/web_user/.local/share/vumo/progress';

// Steps are the native script's key names (see platform/script.h), each compared once the
// game is at rest. A case with solve: true takes its keys from `vumo-check --script` and is
// compared at the start and when solved; a case with broken files compares the error message.
const kCases = [
    { name: 'start-scene001', scene: 'scene001.vum', steps: [] },
    { name: 'start-scene006', scene: 'scene006.vum', steps: [] },
    { name: 'start-scene037', scene: 'scene037.vum', steps: [] },
    { name: 'film-then-escape', scene: 'scene003.vum', film: true, steps: [] },
    {
        // Every move and turn key and back; Space is refused where scene004's first piece
        // starts (a flash) and accepted once `n u u b` have brought the second over its cells;
        // a hint; the look's keys; the next puzzle; the list, its arrow keys and Enter; F2.
        name: 'walk-scene004',
        scene: 'scene004.vum',
        steps: ['space', 'r', 'l', 'u', 'd', 'f', 'b', '7', '3', '9', '1', '4', '6', 'n', 'u', 'u',
                'b', 'space', 'h', 'right', 'up', 'left', 'left', 'down', 'down', '0', 'pgdn',
                'tab', 'down', 'enter', 'f2'],
    },
    { name: 'solve-scene004', scene: 'scene004.vum', solve: true },
    { name: 'garbled-faces', scene: 'scene001.vum', broken: { 'seiten.dat': kGarbledFaces } },
    { name: 'foreign-faces', scene: 'scene001.vum', broken: { 'seiten.dat': kForeignFaces } },
    // The page's storage (a case with `storage` runs its own checks): keys under the game's
    // prefix that name no file the game keeps are left alone, an unreadable progress is kept
    // aside under its `.bad` key, two tabs solving different puzzles keep both records.
    {
        name: 'storage-stray-keys', scene: 'scene001.vum', storage: 'stray',
        stored: { 'vumo:': 'x', 'vumo:/data': 'x', [`${kProgressKey}/x`]: 'x' },
    },
    {
        name: 'storage-bad-progress', scene: 'scene001.vum', storage: 'bad',
        stored: { [kProgressKey]: 'not a progress file\n' },
    },
    { name: 'storage-two-tabs', scenes: ['scene001.vum', 'scene002.vum'], storage: 'tabs' },
    // Touch alone on a portrait phone: the solver's keys tapped on the page's controls (whose
    // layout is checked upright and on its side); the solved picture is the desktop's, and the
    // status lines show as the page's text beneath the controls.
    ...['scene001.vum', 'scene002.vum', 'scene003.vum'].map((scene) => ({
        name: `touch-solve-${scene.replace('.vum', '')}`, scene, solve: true, touch: true,
    })),
    // One finger swiped over the picture turns the look as the same drag of the mouse does.
    { name: 'touch-swipe', scene: 'scene004.vum', touch: true, kind: 'swipe', by: [60, 30] },
    // Two fingers spread on the picture by a little over two pinch steps tilt the look as two
    // presses of Up do.
    { name: 'touch-pinch', scene: 'scene004.vum', touch: true, kind: 'pinch', spread: 90,
      keys: ['up', 'up'] },
    // The keypad's digits are digits with NumLock on and off: keypad 9 without NumLock (which the
    // browser names PageUp) turns the board as 9 does and never goes to the previous puzzle.
    ...['on', 'off'].map((numLock) => ({
        name: `keypad-numlock-${numLock}`, scene: 'scene004.vum', send: `numpad-${numLock}`,
        steps: ['7', '9', '1', '3', '4', '6', '8', '2', '0'],
    })),
    // The page never strands the player: Escape opens and closes the puzzle list, and the page
    // goes on; the address follows the puzzle, so that a reload comes back to it.
    { name: 'escape-and-reload', scene: 'scene002.vum', next: 'scene003.vum', kind: 'reload' },
    // The film on the first visit only: muted with a sound button and how to skip it shown, a
    // tap skips it, and the reload plays no film.
    { name: 'film-first-visit-only', scene: 'scene003.vum', kind: 'film' },
    // At rest the page asks for no display frames at all, and a key still reaches the game.
    { name: 'rest-no-frames', scene: 'scene004.vum', kind: 'rest' },
    // The download, compressed by the server, and a second visit without the network.
    { name: 'transfer-compressed', scene: 'scene001.vum', kind: 'transfer' },
    { name: 'offline-second-visit', scene: 'scene001.vum', kind: 'offline' },
    // Backspace takes the piece Space set back out; the puzzle solved after it is kept, and the
    // page loaded again without a scene starts at the first unsolved puzzle and lists the solved
    // one so, as the native program does with the same progress file.
    { name: 'take-back-solve-reload', scene: 'scene001.vum', reload: true },
    // A gamepad (a stubbed navigator.getGamepads) plays the solving keys; the record is kept.
    { name: 'gamepad-solve-scene004', scene: 'scene004.vum', gamepad: true },
    // The Keys box: "slide-right x" saved, the page starts again; x slides as r does on the
    // desktop, and r (slide-right's own key, not kept) does nothing.
    { name: 'keys-box-scene004', scene: 'scene004.vum', keysBox: 'slide-right x' },
    // Upright on a phone the open list is the page's own rows, a finger's size, the puzzle played
    // chosen; a tap on the row two further down plays that puzzle, as Down, Down and Enter do.
    {
        name: 'touch-list', scene: 'scene004.vum', touch: true, kind: 'list',
        steps: [{ key: 'tab', shoot: true }, { key: 'down' }, { key: 'down' },
                { key: 'enter', shoot: true }],
    },
];

// The headless script's names of every key the touch controls must offer (data-key).
const kTouchKeys = ['7', '3', '9', '1', '4', '6', 'r', 'l', 'u', 'd', 'f', 'b', 'space', 'bksp',
                    'n', 'h', 'a', 'tab', 'enter', 'pgup', 'pgdn', 'f2', 'up', 'down', 'left',
                    'right', '0'];
const kPhonePortrait = { width: 390, height: 844, isMobile: true, hasTouch: true };
const kPhoneLandscape = { width: 844, height: 390, isMobile: true, hasTouch: true };
// Display-frame callbacks the page may ask for in kRestWindowMs at rest: none.
const kRestWindowMs = 2000;

// ---------------------------------------------------------------------------------------------
// Command line

function ParseArguments(argv) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const root = path.resolve(here, '..', '..');
    const options = {
        web: path.join(root, 'build-web'),
        native: path.join(root, 'build'),
        data: path.join(root, 'data'),
        out: null,
        only: null,
        frameTime: false,
    };
    for (let i = 0; i < argv.length; ++i) {
        const arg = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
            return argv[++i];
        };
        if (arg === '--web') options.web = path.resolve(value());
        else if (arg === '--native') options.native = path.resolve(value());
        else if (arg === '--data') options.data = path.resolve(value());
        else if (arg === '--out') options.out = path.resolve(value());
        else if (arg === '--only') options.only = new RegExp(value());
        else if (arg === '--frame-time') options.frameTime = true;
        else throw new Error(`unknown argument ${arg}`);
    }
    options.out ??= path.join(options.native, 'browser-tests');
    return options;
}

// ---------------------------------------------------------------------------------------------
// The page's folder on a free port of 127.0.0.1, served by the server `make serve-web` runs
// (tools/web/serve.py: the install's compressed copies where the browser takes them).

function Serve(root) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const script = path.resolve(here, '..', '..', 'tools', 'web', 'serve.py');
    const server = spawn('python3', [script, '--port', '0', '--directory', root], {
        env: { ...process.env, VUMO_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'],
    });
    return new Promise((resolve, reject) => {
        let text = '';
        server.once('error', reject);
        server.once('exit', (code) => reject(new Error(`serve.py ended with ${code}`)));
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const line = text.split('\n')[0];
            if (text.includes('\n')) {
                server.removeAllListeners('exit');
                resolve({ url: line.trim().replace(/\/$/, ''), close: () => server.kill() });
            }
        });
    });
}

// ---------------------------------------------------------------------------------------------
// The native program

// The scene folder a native run plays in: the data files the page has (the scenes, the face
// library and the two images), the broken ones replaced.
function NativeFolder(options, broken) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vumo-native-'));
    for (const name of fs.readdirSync(options.data)) {
        if (/^(scene.*\.vum|seiten\.dat|sterne\.dat|steuerung\.dat)$/.test(name)) {
            fs.copyFileSync(path.join(options.data, name), path.join(dir, name));
        }
    }
    for (const [name, bytes] of Object.entries(broken ?? {})) {
        fs.writeFileSync(path.join(dir, name), bytes);
    }
    return dir;
}

function NativeEnvironment(script) {
    const env = { ...process.env, VUMO_SCRIPT: script };
    const unset = ['VUMO_WINDOWED', 'VUMO_PROGRESS', 'VUMO_RASTER_ISA', 'VUMO_HEADLESS_MODE'];
    for (const name of unset) {
        delete env[name];
    }
    return env;
}

function RunNative(program, args, dir, scriptText, progress) {
    const script = path.join(dir, 'run.txt');
    fs.writeFileSync(script, scriptText);
    const env = NativeEnvironment(script);
    if (progress !== undefined) {
        env.VUMO_PROGRESS = path.join(dir, 'progress');
        fs.writeFileSync(env.VUMO_PROGRESS, progress);
    }
    const result = spawnSync(program, args, { cwd: dir, env, encoding: 'utf8', timeout: 120_000 });
    if (result.error) throw new Error(`${program}: ${result.error.message}`);
    return result;
}

// The keys `vumo-check --script` finds for a scene, without the Escape that skips the intro.
function SolvingKeys(options, scene) {
    const dir = NativeFolder(options);
    try {
        const result = spawnSync(path.join(options.native, 'vumo-check'), ['--script', scene],
                                 { cwd: dir, encoding: 'utf8' });
        if (result.status !== 0) throw new Error(`vumo-check --script ${scene}: ${result.stderr}`);
        const keys = result.stdout.split('\n').filter((line) => line.startsWith('key '))
            .map((line) => line.slice(4).trim());
        if (keys[0] !== 'esc') throw new Error(`vumo-check --script ${scene} skips no intro`);
        return keys.slice(1);
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// The name of the shot after step n (from 0): "01-space".
function StepLabel(n, key) {
    return `${String(n + 1).padStart(2, '0')}-${key}`;
}

// Shots after the start and after each shooting step: [{label, rgb}], rgb 800x600x3 bytes. A
// case without a scene starts the program without one; a case with `progress` gives it that
// progress file.
function NativeShots(options, testCase) {
    const dir = NativeFolder(options, testCase.broken);
    try {
        const lines = ['key esc', `tick ${kSettleTicks}`, 'frame', 'shot start.png'];
        const shots = ['start'];
        testCase.steps.forEach((step, n) => {
            // A step with `lines` gives the native run those script lines instead of a key.
            lines.push(...(step.lines ?? [`key ${step.key}`]), `tick ${kSettleTicks}`);
            if (step.shoot) {
                const label = StepLabel(n, step.key);
                lines.push('frame', `shot ${label}.png`);
                shots.push(label);
            }
        });
        const result = RunNative(path.join(options.native, 'vumo'),
                                 testCase.scene ? [testCase.scene] : [], dir,
                                 lines.join('\n') + '\n', testCase.progress);
        if (result.status !== 0) {
            throw new Error(`native run of ${testCase.name} ended with ${result.status}: ` +
                            result.stderr);
        }
        return shots.map((label) => {
            const png = PNG.sync.read(fs.readFileSync(path.join(dir, `${label}.png`)));
            if (png.width !== kWidth || png.height !== kHeight) {
                throw new Error(`native shot ${label} is ${png.width}x${png.height}`);
            }
            const rgb = Buffer.alloc(kWidth * kHeight * 3);
            for (let i = 0; i < kWidth * kHeight; ++i) {
                png.data.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
            }
            return { label, rgb };
        });
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// The message of the error box the native program shows for a broken data folder.
function NativeError(options, testCase) {
    const dir = NativeFolder(options, testCase.broken);
    try {
        const result = RunNative(path.join(options.native, 'vumo'), [testCase.scene], dir,
                                 'key esc\ntick 10\nframe\n');
        const line = result.stderr.split('\n').find((text) => text.startsWith('Error: '));
        if (!line) {
            throw new Error(`the native run of ${testCase.name} showed no error box ` +
                            `(exit ${result.status}): ${result.stderr}`);
        }
        return line.slice('Error: '.length);
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// ---------------------------------------------------------------------------------------------
// The browser

const kPuppeteerKeys = {
    esc: 'Escape', space: 'Space', bksp: 'Backspace', tab: 'Tab', enter: 'Enter',
    pgdn: 'PageDown', pgup: 'PageUp', f2: 'F2', up: 'ArrowUp', down: 'ArrowDown',
    left: 'ArrowLeft', right: 'ArrowRight',
};

function PuppeteerKey(step) {
    if (kPuppeteerKeys[step]) return kPuppeteerKeys[step];
    if (step.length === 1) return step;
    throw new Error(`no browser key for "${step}"`);
}

async function WaitFor(page, what, predicate, timeoutMs, ...args) {
    try {
        await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 16 }, ...args);
    } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        const state = await page.evaluate(() => ({
            still: window.vumo?.still?.(), frames: window.vumo?.frames?.(),
            error: window.vumo?.error?.(),
        })).catch(() => ({}));
        throw new Error(`no ${what} within ${timeoutMs / 1000} s ` +
                        `(still=${state.still}, frames=${state.frames}, error=${state.error})`);
    }
}

// Resolves when vumo.ready has settled, with its error when it failed.
async function Ready(page) {
    await WaitFor(page, 'window.vumo', () => typeof window.vumo === 'object', kReadyTimeoutMs);
    const outcome = await Promise.race([
        page.evaluate(() => window.vumo.ready.then(
            () => ({ ok: true }), (error) => ({ ok: false, error: String(error) }))),
        new Promise((resolve) => setTimeout(() => resolve({ timedOut: true }), kReadyTimeoutMs)),
    ]);
    if (outcome.timedOut) {
        throw new Error(`vumo.ready did not settle within ${kReadyTimeoutMs / 1000} s`);
    }
    return outcome;
}

async function WaitStill(page) {
    await WaitFor(page, 'rest (vumo.still())', () => window.vumo.still(), kStillTimeoutMs);
}

// The keypad's keys without NumLock: the browser's name and key code of each digit's key.
const kKeypadWithoutNumLock = [['Insert', 45], ['End', 35], ['ArrowDown', 40], ['PageDown', 34],
                               ['ArrowLeft', 37], ['Clear', 12], ['ArrowRight', 39], ['Home', 36],
                               ['ArrowUp', 38], ['PageUp', 33]];

// A keypad digit as the keyboard sends it with NumLock on or off.
async function PressKeypad(page, digit, numLock) {
    const session = await page.createCDPSession();
    try {
        const n = Number(digit);
        const [key, keyCode] = numLock ? [digit, 96 + n] : kKeypadWithoutNumLock[n];
        const event = { key, code: `Numpad${digit}`, windowsVirtualKeyCode: keyCode, location: 3 };
        await session.send('Input.dispatchKeyEvent', numLock
            ? { type: 'keyDown', text: digit, unmodifiedText: digit, ...event }
            : { type: 'rawKeyDown', ...event });
        await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    } finally {
        await session.detach();
    }
}

// One step as the player gives it: a key (send 'key'), a tap on the page's touch control of the
// same name ('tap'), or a keypad digit with NumLock on or off ('numpad-on', 'numpad-off').
async function SendStep(page, key, send) {
    if (send === 'tap') {
        await page.tap(`[data-key="${key}"]`);
    } else if (send === 'numpad-on' || send === 'numpad-off') {
        if (!/^[0-9]$/.test(key)) throw new Error(`no keypad key for "${key}"`);
        await PressKeypad(page, key, send === 'numpad-on');
    } else {
        await page.keyboard.press(PuppeteerKey(key));
    }
}

// The key, then the game at rest again with the key's effect on the canvas.
async function PressKey(page, step, send = 'key') {
    const before = await page.evaluate(() => window.vumo.frames());
    await SendStep(page, step, send);
    await page.waitForFunction((n) => window.vumo.frames() !== n,
                               { timeout: kKeyTakenMs, polling: 16 }, before).catch(() => {});
    await WaitStill(page);
}

// The canvas as 800x600x3 RGB bytes; alpha must be opaque everywhere.
async function CanvasRgb(page) {
    const { base64, width, height } = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        let context = canvas.getContext('2d', { willReadFrequently: true });
        if (!context) {
            const copy = document.createElement('canvas');
            copy.width = canvas.width;
            copy.height = canvas.height;
            context = copy.getContext('2d');
            context.drawImage(canvas, 0, 0);
        }
        const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < pixels.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
        }
        return { base64: btoa(text), width: canvas.width, height: canvas.height };
    });
    if (width !== kWidth || height !== kHeight) throw new Error(`the canvas is ${width}x${height}`);
    const rgba = Buffer.from(base64, 'base64');
    const rgb = Buffer.alloc(kWidth * kHeight * 3);
    for (let i = 0; i < kWidth * kHeight; ++i) {
        if (rgba[4 * i + 3] !== 255) {
            throw new Error(`canvas pixel (${i % kWidth}, ${Math.floor(i / kWidth)}) has alpha ` +
                            `${rgba[4 * i + 3]}`);
        }
        rgba.copy(rgb, 3 * i, 4 * i, 4 * i + 3);
    }
    return rgb;
}

function WritePng(file, rgb) {
    const png = new PNG({ width: kWidth, height: kHeight });
    for (let i = 0; i < kWidth * kHeight; ++i) {
        rgb.copy(png.data, 4 * i, 3 * i, 3 * i + 3);
        png.data[4 * i + 3] = 255;
    }
    fs.writeFileSync(file, PNG.sync.write(png));
}

// null when equal, else what differs; the pictures and a difference (differing pixels red over
// the native picture dimmed) go to dir.
function Compare(native, browser, dir) {
    let count = 0;
    let first = -1;
    for (let i = 0; i < kWidth * kHeight; ++i) {
        const o = 3 * i;
        if (native[o] !== browser[o] || native[o + 1] !== browser[o + 1] ||
            native[o + 2] !== browser[o + 2]) {
            if (first < 0) first = i;
            ++count;
        }
    }
    if (count === 0) return null;
    fs.mkdirSync(dir, { recursive: true });
    WritePng(path.join(dir, 'native.png'), native);
    WritePng(path.join(dir, 'browser.png'), browser);
    const diff = Buffer.alloc(kWidth * kHeight * 3);
    for (let i = 0; i < kWidth * kHeight; ++i) {
        const o = 3 * i;
        const same = native[o] === browser[o] && native[o + 1] === browser[o + 1] &&
            native[o + 2] === browser[o + 2];
        if (same) {
            for (let c = 0; c < 3; ++c) diff[o + c] = native[o + c] >> 2;
        } else {
            diff[o] = 255;
        }
    }
    WritePng(path.join(dir, 'diff.png'), diff);
    const o = 3 * first;
    const x = first % kWidth;
    const y = Math.floor(first / kWidth);
    return `${count} pixels differ, the first at (${x}, ${y}): ` +
        `native ${native.subarray(o, o + 3).join(',')}, ` +
        `browser ${browser.subarray(o, o + 3).join(',')}`;
}

// null when the canvas is the native shot `label`, else what differs (the pictures in dir/label).
async function CompareShot(page, shots, dir, label) {
    const shot = shots.find((s) => s.label === label);
    const why = Compare(shot.rgb, await CanvasRgb(page), path.join(dir, label));
    return why ? `${label}: ${why}` : null;
}

async function OpenPage(browser, baseUrl, testCase) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    if (testCase.touch) await page.setViewport(kPhonePortrait);
    // Every display-frame callback the page runs is counted (window.rafCalls).
    await page.evaluateOnNewDocument(() => {
        const request = window.requestAnimationFrame.bind(window);
        window.rafCalls = 0;
        window.requestAnimationFrame = (callback) => request((time) => {
            ++window.rafCalls;
            callback(time);
        });
    });
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
        // Failed loads are told by their responses, with their addresses.
        if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) {
            problems.push(`console: ${message.text()}`);
        }
    });
    page.on('response', (response) => {
        // The browser asks for an icon the page does not have.
        if (response.status() >= 400 && !response.url().endsWith('/favicon.ico')) {
            problems.push(`${response.url()}: HTTP ${response.status()}`);
        }
    });
    if (testCase.broken) {
        await page.setRequestInterception(true);
        page.on('request', (request) => {
            const name = new URL(request.url()).pathname.split('/').pop();
            const bytes = testCase.broken[name];
            if (bytes && new URL(request.url()).pathname.includes('/data/')) {
                request.respond({ status: 200, contentType: 'application/octet-stream',
                                  body: bytes });
            } else {
                request.continue();
            }
        });
    }
    if (testCase.gamepad) await page.evaluateOnNewDocument(StubGamepad);
    if (testCase.stored) {
        // Any page of the origin shares the storage; this one starts no game.
        await page.goto(`${baseUrl}/data/files.json`);
        await page.evaluate((stored) => {
            for (const [key, text] of Object.entries(stored)) localStorage.setItem(key, text);
        }, testCase.stored);
    }
    // Without a scene the case goes to the page itself.
    if (testCase.scene) await GoToGame(page, baseUrl, testCase);
    return { context, page, problems };
}

async function GoToGame(page, baseUrl, testCase) {
    const query = new URLSearchParams(testCase.scene ? { scene: testCase.scene } : {});
    query.set('intro', testCase.film ? '1' : '0');
    await page.goto(`${baseUrl}/index.html?${query}`, { waitUntil: 'load' });
}

// The film case: Escape once the film plays, as a player skips it.
async function SkipFilm(page) {
    await WaitFor(page, 'playing film (a <video> past its start)', () => {
        const video = document.querySelector('video');
        return video !== null && video.currentTime > 0 && !video.paused;
    }, kReadyTimeoutMs);
    await page.keyboard.press('Escape');
}

// `after`, when given, goes on on the same page (and storage) once the steps are compared and
// returns its own failures.
async function RunPictureCase(browser, baseUrl, options, testCase, after) {
    const shots = NativeShots(options, testCase);
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        if (testCase.film) await SkipFilm(page);
        const ready = await Ready(page);
        if (!ready.ok) throw new Error(`vumo.ready failed: ${ready.error}`);
        await WaitStill(page);
        const failures = [];
        const check = async (label) => {
            const why = await CompareShot(page, shots, path.join(options.out, testCase.name), label);
            if (why) failures.push(why);
        };
        await check('start');
        if (testCase.touch) failures.push(...await TouchLayoutProblems(page, 'portrait'));
        if (testCase.touch && testCase.solve) {
            failures.push(...await StatusProblems(page, 'portrait', 'start', kGoalLine));
        }
        for (const [n, step] of testCase.steps.entries()) {
            await PressKey(page, step.key, step.send);
            if (step.shoot) await check(StepLabel(n, step.key));
        }
        if (testCase.touch && testCase.solve) {
            failures.push(...await StatusProblems(page, 'portrait', 'end', kSolvedLine));
        }
        if (testCase.touch) {
            await page.setViewport(kPhoneLandscape);
            failures.push(...await TouchLayoutProblems(page, 'landscape'));
            if (testCase.solve) failures.push(...await StatusProblems(page, 'landscape'));
        }
        if (failures.length > 0) {
            failures.push(`the pictures: ${path.join(options.out, testCase.name)}/STEP/`);
        }
        const error = await page.evaluate(() => window.vumo.error());
        if (error !== null) failures.push(`the page shows an error: ${error}`);
        if (after && failures.length === 0) failures.push(...await after(page));
        failures.push(...problems);
        return failures;
    } finally {
        await context.close();
    }
}

async function RunErrorCase(browser, baseUrl, options, testCase) {
    const want = NativeError(options, testCase);
    const { context, page } = await OpenPage(browser, baseUrl, testCase);
    try {
        await Ready(page);
        await WaitFor(page, 'error text (vumo.error())', () => window.vumo.error() !== null,
                      kReadyTimeoutMs);
        const got = await page.evaluate(() => window.vumo.error());
        return got.trim() === want ? [] : [`the page shows "${got}", the native program "${want}"`];
    } finally {
        await context.close();
    }
}

function StoredItems(page) {
    return page.evaluate(() => Object.fromEntries(
        Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)])));
}

// The page has started and shows no error.
async function Started(page) {
    const ready = await Ready(page);
    if (!ready.ok) throw new Error(`vumo.ready failed: ${ready.error}`);
    await WaitStill(page);
    const error = await page.evaluate(() => window.vumo.error());
    if (error !== null) throw new Error(`the page shows an error: ${error}`);
}

// Solves the scene with the keys `vumo-check --script` finds, then waits until the page's
// storage holds the puzzle's record.
async function SolveAndWaitForRecord(page, options, scene) {
    await page.bringToFront();
    for (const key of SolvingKeys(options, scene)) await PressKey(page, key);
    await WaitFor(page, `record of ${scene} in the storage`,
                  (key, name) => (localStorage.getItem(key) ?? '').includes(` ${name}\n`),
                  kStillTimeoutMs, kProgressKey, scene);
}

async function RunStorageCase(browser, baseUrl, options, testCase) {
    const failures = [];
    if (testCase.storage === 'tabs') {
        const context = await browser.createBrowserContext();
        try {
            const tabs = [];
            for (const scene of testCase.scenes) {
                const page = await context.newPage();
                await GoToGame(page, baseUrl, { scene });
                await Started(page);
                tabs.push(page);
            }
            await SolveAndWaitForRecord(tabs[0], options, testCase.scenes[0]);
            // The other tab has the first one's save in its file system before it saves.
            const file = kProgressKey.slice('vumo:'.length);
            await WaitFor(tabs[1], 'the first tab\'s save in the second tab\'s file system',
                          (name, scene) => {
                              try {
                                  return Module.FS.readFile(name, { encoding: 'utf8' })
                                      .includes(` ${scene}\n`);
                              } catch (e) {
                                  return false;
                              }
                          }, kStillTimeoutMs, file, testCase.scenes[0]);
            await SolveAndWaitForRecord(tabs[1], options, testCase.scenes[1]);
            const kept = (await StoredItems(tabs[0]))[kProgressKey] ?? '';
            for (const scene of testCase.scenes) {
                if (!kept.includes(` ${scene}\n`)) {
                    failures.push(`the kept progress has no record of ${scene}: ${kept}`);
                }
            }
        } finally {
            await context.close();
        }
        return failures;
    }
    const { context, page } = await OpenPage(browser, baseUrl, testCase);
    try {
        await Started(page);
        const items = await StoredItems(page);
        for (const [key, text] of Object.entries(testCase.stored)) {
            if (testCase.storage === 'stray' && items[key] !== text) {
                failures.push(`the stray key "${key}" holds "${items[key]}"`);
            }
            if (testCase.storage === 'bad' && items[`${key}.bad`] !== text) {
                failures.push(`"${key}.bad" holds "${items[`${key}.bad`]}", not the bad file`);
            }
        }
        return failures;
    } finally {
        await context.close();
    }
}

// The page's scene parameter.
function SceneInAddress(page) {
    return new URL(page.url()).searchParams.get('scene');
}

// Whether the page still plays: no error, no "Vumo has ended" notice, the canvas on show.
async function StillPlaying(page) {
    return page.evaluate(() => window.vumo.error() === null &&
        document.getElementById('notice').hidden && !document.getElementById('screen').hidden);
}

async function RunReloadCase(browser, baseUrl, options, testCase) {
    const after = NativeShots(options, { scene: testCase.next, steps: [] })[0].rgb;
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        const failures = [];
        await Started(page);
        const before = await CanvasRgb(page);
        const out = path.join(options.out, testCase.name);
        await PressKey(page, 'esc');
        if (!Compare(before, await CanvasRgb(page), path.join(out, 'list'))) {
            failures.push('Escape did not open the puzzle list');
        }
        await PressKey(page, 'esc');
        const closed = Compare(before, await CanvasRgb(page), path.join(out, 'closed'));
        if (closed) failures.push(`a second Escape did not close the list: ${closed}`);
        if (!await StillPlaying(page)) failures.push('two Escapes ended the game');
        if (SceneInAddress(page) !== testCase.scene) {
            failures.push(`the address names ${SceneInAddress(page)}, not ${testCase.scene}`);
        }
        await PressKey(page, 'pgdn');
        if (SceneInAddress(page) !== testCase.next) {
            failures.push(`after Page Down the address names ${SceneInAddress(page)}`);
        }
        await page.reload({ waitUntil: 'load' });
        await Started(page);
        const why = Compare(after, await CanvasRgb(page), path.join(out, 'reloaded'));
        if (why) failures.push(`after the reload, not ${testCase.next}'s start: ${why}`);
        return [...failures, ...problems];
    } finally {
        await context.close();
    }
}

async function RunFilmCase(browser, baseUrl, options, testCase) {
    const { context, page, problems } = await OpenPage(browser, baseUrl, {});
    try {
        const failures = [];
        let filmRequests = 0;
        page.on('request', (request) => {
            if (request.url().endsWith('/Vumo.webm')) ++filmRequests;
        });
        await page.goto(`${baseUrl}/index.html?scene=${testCase.scene}`, { waitUntil: 'load' });
        await WaitFor(page, 'playing film', () => {
            const video = document.getElementById('film');
            return video.currentTime > 0 && !video.paused;
        }, kReadyTimeoutMs);
        const shown = await page.evaluate(() => ({
            bar: !document.getElementById('film-bar').hidden,
            text: document.getElementById('film-bar').textContent,
            muted: document.getElementById('film').muted,
        }));
        if (!shown.bar || !/Escape/.test(shown.text) || !/tap/.test(shown.text)) {
            failures.push(`the film shows no way to skip it: "${shown.text}"`);
        }
        if (!shown.muted) failures.push('the film starts with its sound');
        await page.click('#sound');
        const sound = await page.evaluate(() => ({
            muted: document.getElementById('film').muted,
            pressed: document.getElementById('sound').getAttribute('aria-pressed'),
            playing: !document.getElementById('film').paused,
        }));
        if (sound.muted || sound.pressed !== 'true' || !sound.playing) {
            failures.push(`the sound button left the film ${JSON.stringify(sound)}`);
        }
        await page.click('#film');
        await Started(page);
        const requested = filmRequests;
        await page.reload({ waitUntil: 'load' });
        await Started(page);
        const filmHidden = await page.evaluate(() => document.getElementById('film').hidden);
        if (filmRequests !== requested || !filmHidden) {
            failures.push('the return visit played the film again');
        }
        if (SceneInAddress(page) !== testCase.scene) {
            failures.push(`the return visit plays ${SceneInAddress(page)}`);
        }
        return [...failures, ...problems];
    } finally {
        await context.close();
    }
}

// The fingers of a gesture on the picture's box (CSS px), a list of touch points at each of its
// moments (the first touches down, the last lifts), and the native steps that give its picture:
//   swipe: one finger from the picture's middle, moved by testCase.by and lifted; the native run
//          gets the same drag in the picture's pixels, as the page maps the finger;
//   pinch: two fingers on the middle 40 px apart, moved apart by testCase.spread; the native run
//          gets testCase.keys.
const kGestureMoves = 6;

function Gesture(testCase, box) {
    const middle = { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    const moments = [...Array(kGestureMoves + 1).keys()].map((n) => n / kGestureMoves);
    if (testCase.kind === 'pinch') {
        const kStart = 40;
        const fingers = (apart) => [{ x: middle.x - apart / 2, y: middle.y },
                                    { x: middle.x + apart / 2, y: middle.y }];
        const keys = testCase.keys;
        return {
            moments: moments.map((f) => fingers(kStart + testCase.spread * f)),
            steps: keys.map((key, n) => ({ key, shoot: n === keys.length - 1 })),
        };
    }
    const points = moments.map((f) => ({ x: Math.round(middle.x + testCase.by[0] * f),
                                          y: Math.round(middle.y + testCase.by[1] * f) }));
    const picture = (p) => `${Math.floor((p.x - box.left) * kWidth / box.width)} ` +
        `${Math.floor((p.y - box.top) * kHeight / box.height)}`;
    const lines = [`pointer down ${picture(points[0])}`,
                   ...points.slice(1).map((p) => `pointer move ${picture(p)}`),
                   `pointer up ${picture(points.at(-1))}`];
    return { moments: points.map((p) => [p]), steps: [{ key: 'swipe', lines, shoot: true }] };
}

// The gesture's fingers on the touch screen; the picture must then be the native run's.
async function RunGestureCase(browser, baseUrl, options, testCase) {
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    const session = await page.createCDPSession();
    try {
        await Started(page);
        const box = await page.evaluate(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return { left: r.left, top: r.top, width: r.width, height: r.height };
        });
        const { moments, steps } = Gesture(testCase, box);
        const want = NativeShots(options, { scene: testCase.scene, steps }).at(-1);
        for (const [n, fingers] of moments.entries()) {
            await session.send('Input.dispatchTouchEvent', {
                type: n === 0 ? 'touchStart' : 'touchMove',
                touchPoints: fingers.map((p, id) => ({ ...p, id })),
            });
        }
        await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
        await new Promise((resolve) => setTimeout(resolve, kKeyTakenMs));
        await WaitStill(page);
        const why = Compare(want.rgb, await CanvasRgb(page), path.join(options.out, testCase.name));
        return [...(why ? [`after the ${testCase.kind}: ${why}`] : []), ...problems];
    } finally {
        await session.detach().catch(() => {});
        await context.close();
    }
}

// Display-frame callbacks and the renderer's busy milliseconds in kRestWindowMs.
async function RestCost(page) {
    const session = await page.createCDPSession();
    try {
        await session.send('Performance.enable');
        const busy = async () => (await session.send('Performance.getMetrics')).metrics
            .find((m) => m.name === 'TaskDuration').value * 1000;
        const calls = await page.evaluate(() => window.rafCalls);
        const start = await busy();
        await new Promise((resolve) => setTimeout(resolve, kRestWindowMs));
        return {
            calls: (await page.evaluate(() => window.rafCalls)) - calls,
            busyMs: (await busy()) - start,
        };
    } finally {
        await session.detach();
    }
}

async function RunRestCase(browser, baseUrl, options, testCase) {
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        const failures = [];
        await Started(page);
        // At the start; after a move (the loop woke for it); after a refused Space, whose notice
        // and flash end by the loop's own timer.
        for (const key of [null, 'r', 'space']) {
            const frames = await page.evaluate(() => window.vumo.frames());
            if (key) await PressKey(page, key);
            const shown = await page.evaluate(() => window.vumo.frames());
            if (key && shown === frames) failures.push(`"${key}" at rest showed nothing`);
            const cost = await RestCost(page);
            const when = key ? `after "${key}"` : 'at the start';
            console.log(`        at rest ${when}: ${cost.calls} display-frame callbacks, ` +
                        `${cost.busyMs.toFixed(1)} ms busy in ${kRestWindowMs / 1000} s`);
            if (cost.calls !== 0) {
                failures.push(`${when}: ${cost.calls} display-frame callbacks at rest`);
            }
        }
        return [...failures, ...problems];
    } finally {
        await context.close();
    }
}

// Bytes over the wire and decoded for the page's first visit (without the film), from the
// browser's resource timing; every file with a compressed copy must come compressed, with the
// type of the file itself.
async function RunTransferCase(browser, baseUrl, options, testCase) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const failures = [];
    const kTypesByEnding = { '.html': 'text/html', '.js': 'text/javascript',
                             '.wasm': 'application/wasm', '.json': 'application/json',
                             '.ttf': 'font/ttf' };
    page.on('response', (response) => {
        const url = new URL(response.url());
        const name = url.pathname.endsWith('/') ? 'index.html' : url.pathname;
        const ending = Object.keys(kTypesByEnding).find((e) => name.endsWith(e));
        if (!ending || response.status() !== 200) return;
        const headers = response.headers();
        if (!['br', 'gzip'].includes(headers['content-encoding'])) {
            failures.push(`${url.pathname} came uncompressed`);
        }
        if (!(headers['vary'] ?? '').toLowerCase().includes('accept-encoding')) {
            failures.push(`${url.pathname} has no Vary: Accept-Encoding`);
        }
        if (!(headers['content-type'] ?? '').startsWith(kTypesByEnding[ending])) {
            failures.push(`${url.pathname} is served as ${headers['content-type']}`);
        }
    });
    try {
        // A bar, not a black page, until the first picture.
        await page.goto(`${baseUrl}/index.html?intro=0&scene=${testCase.scene}`,
                        { waitUntil: 'domcontentloaded' });
        const loading = await page.evaluate(() => {
            const element = document.getElementById('loading');
            return !element.hidden && element.querySelector('progress') !== null &&
                element.getBoundingClientRect().height > 0;
        });
        if (!loading) failures.push('no loading bar while the page loads');
        await Started(page);
        if (!await page.evaluate(() => document.getElementById('loading').hidden)) {
            failures.push('the loading bar stays over the game');
        }
        const sizes = await page.evaluate(() => {
            const entries = [...performance.getEntriesByType('navigation'),
                             ...performance.getEntriesByType('resource')];
            return {
                count: entries.length,
                transferred: entries.reduce((sum, e) => sum + e.transferSize, 0),
                decoded: entries.reduce((sum, e) => sum + e.decodedBodySize, 0),
            };
        });
        console.log(`        first visit: ${sizes.count} files, ` +
                    `${(sizes.transferred / 1024).toFixed(0)} kB transferred, ` +
                    `${(sizes.decoded / 1024).toFixed(0)} kB decoded`);
        if (sizes.transferred >= sizes.decoded) {
            failures.push(`${sizes.transferred} bytes transferred for ${sizes.decoded} decoded`);
        }
        return failures;
    } finally {
        await context.close();
    }
}

// A first visit installs the service worker; with the network gone, a reload plays again.
async function RunOfflineCase(browser, baseUrl, options, testCase) {
    const start = NativeShots(options, { scene: testCase.scene, steps: [] })[0].rgb;
    const { context, page } = await OpenPage(browser, baseUrl, testCase);
    try {
        await Started(page);
        await WaitFor(page, 'an active service worker', async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return registration?.active?.state === 'activated';
        }, kReadyTimeoutMs);
        await page.setOfflineMode(true);
        await page.reload({ waitUntil: 'load' });
        await Started(page);
        const why = Compare(start, await CanvasRgb(page), path.join(options.out, testCase.name));
        return why ? [`offline, the start differs: ${why}`] : [];
    } finally {
        await context.close();
    }
}

const kSpecialCases = { reload: RunReloadCase, rest: RunRestCase, transfer: RunTransferCase,
                        offline: RunOfflineCase, film: RunFilmCase, pinch: RunGestureCase,
                        swipe: RunGestureCase, list: RunListCase };

// The list case: Tab tapped opens the picture's list and the page's rows (one a puzzle file of
// the data, the played one chosen, each at least 44 CSS px high, none over the picture); a tap on
// the row of the step 'enter' plays that puzzle, the picture the native run's and the list gone.
async function RunListCase(browser, baseUrl, options, testCase) {
    const shots = NativeShots(options, testCase);
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        const ready = await Ready(page);
        if (!ready.ok) throw new Error(`vumo.ready failed: ${ready.error}`);
        await WaitStill(page);
        const dir = path.join(options.out, testCase.name);
        const failures = [];
        const check = async (label) => {
            const why = await CompareShot(page, shots, dir, label);
            if (why) failures.push(why);
        };
        await check('start');
        await PressKey(page, 'tab', 'tap');
        await check(StepLabel(0, 'tab'));
        const list = await page.evaluate(() => ({
            shown: document.getElementById('list').getClientRects().length > 0,
            top: document.getElementById('list').getBoundingClientRect().top,
            pictureBottom: document.getElementById('screen').getBoundingClientRect().bottom,
            rows: [...document.querySelectorAll('#list-rows button')].map((row) => ({
                height: row.getBoundingClientRect().height,
                chosen: row.getAttribute('aria-current') === 'true',
            })),
        }));
        const files = fs.readdirSync(options.data).filter((name) => name.endsWith('.vum')).sort();
        const played = files.indexOf(testCase.scene);
        if (!list.shown) failures.push('the page shows no list');
        if (list.rows.length !== files.length) {
            failures.push(`${list.rows.length} rows for ${files.length} puzzles`);
        }
        const chosen = list.rows.findIndex((row) => row.chosen);
        if (chosen !== played) failures.push(`row ${chosen} is chosen, not ${played}`);
        if (list.rows.some((row) => row.height < 44)) failures.push('a row is under 44 px high');
        if (list.top < list.pictureBottom - 1) failures.push('the list covers the picture');
        const before = await page.evaluate(() => window.vumo.frames());
        const row = (await page.$$('#list-rows button'))[played + 2];
        if (!row) return [...failures, `no row ${played + 2} to tap`, ...problems];
        await row.tap();
        await page.waitForFunction((n) => window.vumo.frames() !== n,
                                   { timeout: kKeyTakenMs, polling: 16 }, before).catch(() => {});
        await WaitStill(page);
        await check(StepLabel(3, 'enter'));
        if (await page.evaluate(() => !document.getElementById('list').hidden)) {
            failures.push('the list stays open');
        }
        const scene = await page.evaluate(() => new URLSearchParams(location.search).get('scene'));
        if (scene !== files[played + 2]) failures.push(`the address names ${scene}`);
        return [...failures, ...problems];
    } finally {
        await context.close();
    }
}

// The solving keys with the first piece set taken back by Backspace and set again; compared
// after that Space, the Backspace and the solve. Then the page is loaded again without a scene
// and compared at its start and with the list open with the native program given the progress
// the page kept.
async function RunTakeBackReloadCase(browser, baseUrl, options, testCase) {
    const keys = SolvingKeys(options, testCase.scene);
    const set = keys.indexOf('space');
    if (set < 0) throw new Error(`the solution of ${testCase.scene} sets no piece`);
    const played = [...keys.slice(0, set + 1), 'bksp', ...keys.slice(set)];
    const steps = played.map((key, n) => ({
        key, shoot: n === set || n === set + 1 || n === played.length - 1,
    }));
    return RunPictureCase(browser, baseUrl, options, { ...testCase, steps }, async (page) => {
        await WaitFor(page, `record of ${testCase.scene} in the storage`,
                      (key, name) => (localStorage.getItem(key) ?? '').includes(` ${name}\n`),
                      kStillTimeoutMs, kProgressKey, testCase.scene);
        const progress = await page.evaluate((key) => localStorage.getItem(key), kProgressKey);
        const reloaded = { name: `${testCase.name}-reloaded`, steps: [{ key: 'tab', shoot: true }],
                           progress };
        const shots = NativeShots(options, reloaded);
        await GoToGame(page, baseUrl, reloaded);
        await Started(page);
        const failures = [];
        const check = async (label) => {
            const why = await CompareShot(page, shots, path.join(options.out, reloaded.name), label);
            if (why) failures.push(`reloaded, ${why}`);
        };
        await check('start');
        await PressKey(page, 'tab');
        await check(StepLabel(0, 'tab'));
        return failures;
    });
}

function Steps(options, testCase) {
    const send = testCase.touch ? 'tap' : testCase.send ?? 'key';
    if (testCase.solve) {
        // Every key of the solution, but only the solved frame is compared.
        const keys = SolvingKeys(options, testCase.scene);
        return keys.map((key, n) => ({ key, send, shoot: n === keys.length - 1 }));
    }
    return (testCase.steps ?? []).map((key) => ({ key, send, shoot: true }));
}

// What is wrong with the touch controls' layout at the page's present size: a game key without
// its control, a control that is no labelled button, smaller than 44 CSS pixels, outside the
// window, over the picture or over another control; upright, a picture narrower than 90% of the
// window or controls that are not beneath it. The page's other buttons shown (the Keys button)
// are held to the same but for the game key and the place beneath.
async function TouchLayoutProblems(page, orientation) {
    const found = await page.evaluate(() => {
        const box = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        return {
            width: window.innerWidth, height: window.innerHeight,
            canvas: box(document.getElementById('screen')),
            controls: [...document.querySelectorAll('[data-key]')].map((element) => ({
                key: element.dataset.key, tag: element.tagName,
                label: element.getAttribute('aria-label') ?? '', ...box(element),
            })),
            others: [...document.querySelectorAll('button:not([data-key])')]
                .filter((element) => element.getClientRects().length > 0)
                .map((element) => ({
                    key: element.id, tag: element.tagName,
                    label: element.getAttribute('aria-label') ?? element.textContent,
                    ...box(element), other: true,
                })),
        };
    });
    const problems = [];
    const where = `${orientation} ${found.width}x${found.height}`;
    const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom &&
        b.top < a.bottom;
    const canvas = found.canvas;
    if (orientation === 'portrait' && canvas.right - canvas.left < 0.9 * found.width) {
        problems.push(`${where}: the picture is ${canvas.right - canvas.left} px wide`);
    }
    for (const key of kTouchKeys) {
        if (!found.controls.some((control) => control.key === key)) {
            problems.push(`${where}: no touch control for "${key}"`);
        }
    }
    if (!found.others.some((button) => button.key === 'settings-open')) {
        problems.push(`${where}: no Keys button`);
    }
    const buttons = [...found.controls, ...found.others];
    for (const [n, c] of buttons.entries()) {
        const what = `${where}: the ${c.other ? 'button' : 'control'} "${c.key}"`;
        if (c.tag !== 'BUTTON' || c.label.trim() === '') {
            problems.push(`${what} is no labelled button`);
        }
        if (c.right - c.left < 44 || c.bottom - c.top < 44) {
            problems.push(`${what} is ${c.right - c.left}x${c.bottom - c.top} px`);
        }
        if (c.left < 0 || c.top < 0 || c.right > found.width || c.bottom > found.height) {
            problems.push(`${what} is outside the window`);
        }
        if (overlap(c, canvas)) problems.push(`${what} covers the picture`);
        if (orientation === 'portrait' && !c.other && c.top < canvas.bottom) {
            problems.push(`${what} is not beneath the picture`);
        }
        const other = buttons.slice(n + 1).find((d) => overlap(c, d));
        if (other) problems.push(`${what} overlaps "${other.key}"`);
    }
    return problems;
}

// The game's third status line as it starts a puzzle not seen before, and once it is solved.
const kGoalLine = 'Slide and turn the board until the piece turns solid, then press Space';
const kSolvedLine = 'Page Down: the next puzzle   F2: play this one again';

// What is wrong with the page's status text: upright, the game's three status lines (the counts
// on the second, all pieces set once solved; the third `third`), shown beneath the controls and
// inside the window, over no button; on its side, nothing shown.
async function StatusProblems(page, orientation, moment, third) {
    const found = await page.evaluate(() => {
        const box = (element) => {
            const r = element.getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        const status = document.getElementById('status');
        return {
            width: window.innerWidth, height: window.innerHeight,
            shown: status.getClientRects().length > 0, box: box(status),
            lines: [...status.children].map((line) => line.textContent),
            buttons: [...document.querySelectorAll('button')]
                .filter((element) => element.getClientRects().length > 0).map(box),
        };
    });
    const where = `${orientation} ${found.width}x${found.height} at the ${moment}`;
    if (orientation === 'landscape') {
        return found.shown ? [`${where}: the status text shows`] : [];
    }
    const problems = [];
    const lines = found.lines;
    if (!found.shown) problems.push(`${where}: no status text`);
    if (lines.length !== 3 || lines[2] !== third) {
        problems.push(`${where}: the status lines are ${JSON.stringify(lines)}`);
    }
    if (moment === 'end' && !/^set (\d+) of \1 /.test(lines[1] ?? '')) {
        problems.push(`${where}: the counts say "${lines[1]}"`);
    }
    const b = found.box;
    if (b.left < 0 || b.right > found.width || b.bottom > found.height) {
        problems.push(`${where}: the status text is outside the window`);
    }
    const under = found.buttons.find((c) => c.left < b.right && b.left < c.right &&
                                            c.top < b.bottom && b.top < c.bottom);
    if (under) problems.push(`${where}: a button at ${JSON.stringify(under)} covers the status`);
    return problems;
}

async function Launch() {
    // The film starts without a click; a page in the background keeps its timers and frames;
    // nothing reaches for the network, which this machine and CI do not have.
    const args = ['--autoplay-policy=no-user-gesture-required',
                  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                  '--disable-backgrounding-occluded-windows', '--mute-audio', '--disable-gpu',
                  '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync'];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return puppeteer.launch({ executablePath: kChromium, headless: true, args });
}

// ---------------------------------------------------------------------------------------------
// Gamepad

// Runs in the page before its scripts: one connected pad of the standard layout whose buttons
// the test sets through window.testPad.
function StubGamepad() {
    const released = { pressed: false, touched: false, value: 0 };
    window.testPad = {
        id: 'test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
        buttons: Array.from({ length: 17 }, () => released), axes: [0, 0, 0, 0],
    };
    navigator.getGamepads = () => [window.testPad];
}

// The standard layout's button for each solving key, and whether Back (8) is held with it, as
// game/pad_play.h maps them.
const kPadButtons = {
    ' ': [0], n: [2], 4: [4], 6: [5], b: [6], f: [7], u: [12], d: [13], l: [14], r: [15],
    1: [4, true], 9: [5, true], 7: [6, true], 3: [7, true],
};

async function SetPadButton(page, button, down) {
    const before = await page.evaluate(() => window.vumo.frames());
    await page.evaluate((b, d) => {
        window.testPad.buttons = window.testPad.buttons.map(
            (old, n) => (n === b ? { pressed: d, touched: d, value: d ? 1 : 0 } : old));
    }, button, down);
    await page.waitForFunction((n) => window.vumo.frames() !== n,
                               { timeout: kKeyTakenMs, polling: 16 }, before).catch(() => {});
    await WaitStill(page);
}

async function RunGamepadCase(browser, baseUrl, options, testCase) {
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        await Started(page);
        for (const key of SolvingKeys(options, testCase.scene)) {
            const [button, withBack] = kPadButtons[key === 'space' ? ' ' : key] ?? [];
            if (button === undefined) throw new Error(`no pad button for the key "${key}"`);
            if (withBack) await SetPadButton(page, 8, true);
            await SetPadButton(page, button, true);
            await SetPadButton(page, button, false);
            if (withBack) await SetPadButton(page, 8, false);
        }
        await WaitFor(page, `record of ${testCase.scene} in the storage`,
                      (key, name) => (localStorage.getItem(key) ?? '').includes(` ${name}\n`),
                      kStillTimeoutMs, kProgressKey, testCase.scene);
        return problems;
    } finally {
        await context.close();
    }
}

async function RunKeysBoxCase(browser, baseUrl, options, testCase) {
    const shots = NativeShots(options, { ...testCase, steps: [{ key: 'r', shoot: true }] });
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        await Started(page);
        await page.click('#settings-open');
        await page.type('#settings-keys', testCase.keysBox);
        await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                           page.click('#settings-save')]);
        await Started(page);
        const failures = [];
        await PressKey(page, 'r');
        const unmoved = Compare(shots[0].rgb, await CanvasRgb(page),
                                path.join(options.out, testCase.name, 'r-does-nothing'));
        if (unmoved) failures.push(`r after the remap: ${unmoved}`);
        await PressKey(page, 'x');
        const moved = Compare(shots[1].rgb, await CanvasRgb(page),
                              path.join(options.out, testCase.name, 'x-slides-right'));
        if (moved) failures.push(`x after the remap: ${moved}`);
        return [...failures, ...problems];
    } finally {
        await context.close();
    }
}

async function RunCases(options, baseUrl) {
    const browser = await Launch();
    let failed = 0;
    try {
        for (const testCase of kCases) {
            if (options.only && !options.only.test(testCase.name)) continue;
            const started = Date.now();
            let failures;
            try {
                if (testCase.kind) {
                    failures = await kSpecialCases[testCase.kind](browser, baseUrl, options,
                                                                  testCase);
                } else if (testCase.storage) {
                    failures = await RunStorageCase(browser, baseUrl, options, testCase);
                } else if (testCase.reload) {
                    failures = await RunTakeBackReloadCase(browser, baseUrl, options, testCase);
                } else if (testCase.keysBox) {
                    failures = await RunKeysBoxCase(browser, baseUrl, options, testCase);
                } else if (testCase.gamepad) {
                    failures = await RunGamepadCase(browser, baseUrl, options, testCase);
                } else if (testCase.broken) {
                    failures = await RunErrorCase(browser, baseUrl, options, testCase);
                } else {
                    failures = await RunPictureCase(browser, baseUrl, options,
                                                    { ...testCase, steps: Steps(options, testCase) });
                }
            } catch (error) {
                failures = [error.message];
            }
            const seconds = ((Date.now() - started) / 1000).toFixed(1);
            if (failures.length === 0) {
                console.log(`ok      ${testCase.name} (${seconds} s)`);
            } else {
                ++failed;
                console.log(`FAILED  ${testCase.name} (${seconds} s)`);
                for (const failure of failures) console.log(`        ${failure}`);
            }
        }
    } finally {
        await browser.close();
    }
    return failed;
}

// ---------------------------------------------------------------------------------------------
// Frame time

const kFrameTimeScene = 'scene037.vum';  // Festung, the campaign's largest drawn puzzle

function NativeFrameMs(options) {
    const result = spawnSync(path.join(options.native, 'vumo-bench'), [
        '--benchmark_filter=^RenderFrame/scene037$', '--benchmark_repetitions=5',
        '--benchmark_report_aggregates_only=true', '--benchmark_format=json',
    ], { encoding: 'utf8', maxBuffer: 1 << 24 });
    if (result.status !== 0) throw new Error(`vumo-bench: ${result.stderr}`);
    const median = JSON.parse(result.stdout).benchmarks.find((b) => b.aggregate_name === 'median');
    if (!median) throw new Error('vumo-bench reported no median for RenderFrame/scene037');
    const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[median.time_unit];
    return median.real_time * scale;
}

async function FrameTime(options, baseUrl) {
    const browser = await Launch();
    try {
        const { page } = await OpenPage(browser, baseUrl, { scene: kFrameTimeScene });
        const ready = await Ready(page);
        if (!ready.ok) throw new Error(`vumo.ready failed: ${ready.error}`);
        await WaitStill(page);
        // Five medians of 100 frames each, as the native benchmark's five repetitions, so that
        // one burst of another process's work does not make the figure.
        const runs = [];
        for (let n = 0; n < 5; ++n) {
            runs.push(await page.evaluate(() => window.vumo.timeFrames(100)));
        }
        runs.sort((a, b) => a - b);
        const native = NativeFrameMs(options);
        console.log(`${kFrameTimeScene} frame (median of 5 runs): ` +
                    `browser ${runs[2].toFixed(2)} ms ` +
                    `(runs ${runs[0].toFixed(2)} to ${runs[4].toFixed(2)}), ` +
                    `native RenderFrame/scene037 ${native.toFixed(2)} ms`);
    } finally {
        await browser.close();
    }
}

// ---------------------------------------------------------------------------------------------

async function Main() {
    const options = ParseArguments(process.argv.slice(2));
    for (const file of [path.join(options.web, 'index.html'), kChromium,
                        path.join(options.native, 'vumo')]) {
        if (!fs.existsSync(file)) throw new Error(`${file} is missing`);
    }
    fs.rmSync(options.out, { recursive: true, force: true });
    const server = await Serve(options.web);
    const baseUrl = server.url;
    try {
        if (options.frameTime) {
            await FrameTime(options, baseUrl);
            return 0;
        }
        const failed = await RunCases(options, baseUrl);
        console.log(failed === 0 ? 'browser tests passed' : `${failed} browser test(s) failed`);
        return failed === 0 ? 0 : 1;
    } finally {
        server.close();
    }
}

Main().then((code) => process.exit(code), (error) => {
    console.error(`browser tests: ${error.message}`);
    process.exit(1);
});
