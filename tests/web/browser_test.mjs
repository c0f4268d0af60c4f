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

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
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
    // A gamepad (a stubbed navigator.getGamepads) plays the solving keys; the record is kept.
    { name: 'gamepad-solve-scene004', scene: 'scene004.vum', gamepad: true },
    // The Keys box: "slide-right x" saved, the page starts again; x slides as r does on the
    // desktop, and r (slide-right's own key, not kept) does nothing.
    { name: 'keys-box-scene004', scene: 'scene004.vum', keysBox: 'slide-right x' },
];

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
// The page's folder on a free port of 127.0.0.1

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.json': 'application/json',
    '.css': 'text/css',
    '.webm': 'video/webm',
    '.png': 'image/png',
};

function Serve(root) {
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, 'http://127.0.0.1');
        const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
        if (!file.startsWith(root + path.sep) && file !== root) {
            response.writeHead(403).end();
            return;
        }
        const target = file.endsWith(path.sep) ? path.join(file, 'index.html') : file;
        fs.readFile(target, (error, bytes) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            const type = kTypes[path.extname(target)] ?? 'application/octet-stream';
            response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
            response.end(bytes);
        });
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => resolve(server));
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

function RunNative(program, args, dir, scriptText) {
    const script = path.join(dir, 'run.txt');
    fs.writeFileSync(script, scriptText);
    const result = spawnSync(program, args, {
        cwd: dir, env: NativeEnvironment(script), encoding: 'utf8', timeout: 120_000,
    });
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

// Shots after the start and after each shooting step: [{label, rgb}], rgb 800x600x3 bytes.
function NativeShots(options, testCase) {
    const dir = NativeFolder(options, testCase.broken);
    try {
        const lines = ['key esc', `tick ${kSettleTicks}`, 'frame', 'shot start.png'];
        const shots = ['start'];
        testCase.steps.forEach((step, n) => {
            lines.push(`key ${step.key}`, `tick ${kSettleTicks}`);
            if (step.shoot) {
                const label = StepLabel(n, step.key);
                lines.push('frame', `shot ${label}.png`);
                shots.push(label);
            }
        });
        const result = RunNative(path.join(options.native, 'vumo'), [testCase.scene], dir,
                                 lines.join('\n') + '\n');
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

// The key, then the game at rest again with the key's effect on the canvas.
async function PressKey(page, step) {
    const before = await page.evaluate(() => window.vumo.frames());
    await page.keyboard.press(PuppeteerKey(step));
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

async function OpenPage(browser, baseUrl, testCase) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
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
    await GoToGame(page, baseUrl, testCase);
    return { context, page, problems };
}

async function GoToGame(page, baseUrl, testCase) {
    const query = new URLSearchParams({ scene: testCase.scene });
    if (!testCase.film) query.set('intro', '0');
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

async function RunPictureCase(browser, baseUrl, options, testCase) {
    const shots = NativeShots(options, testCase);
    const { context, page, problems } = await OpenPage(browser, baseUrl, testCase);
    try {
        if (testCase.film) await SkipFilm(page);
        const ready = await Ready(page);
        if (!ready.ok) throw new Error(`vumo.ready failed: ${ready.error}`);
        await WaitStill(page);
        const failures = [];
        const check = async (label) => {
            const shot = shots.find((s) => s.label === label);
            const why = Compare(shot.rgb, await CanvasRgb(page),
                                path.join(options.out, testCase.name, label));
            if (why) failures.push(`${label}: ${why}`);
        };
        await check('start');
        for (const [n, step] of testCase.steps.entries()) {
            await PressKey(page, step.key);
            if (step.shoot) await check(StepLabel(n, step.key));
        }
        if (failures.length > 0) {
            failures.push(`the pictures: ${path.join(options.out, testCase.name)}/STEP/`);
        }
        const error = await page.evaluate(() => window.vumo.error());
        if (error !== null) failures.push(`the page shows an error: ${error}`);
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

function Steps(options, testCase) {
    if (testCase.solve) {
        // Every key of the solution, but only the solved frame is compared.
        const keys = SolvingKeys(options, testCase.scene);
        return keys.map((key, n) => ({ key, shoot: n === keys.length - 1 }));
    }
    return (testCase.steps ?? []).map((key) => ({ key, shoot: true }));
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
                if (testCase.storage) {
                    failures = await RunStorageCase(browser, baseUrl, options, testCase);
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
    const baseUrl = `http://127.0.0.1:${server.address().port}`;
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
