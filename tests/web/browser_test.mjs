// pxdrv preferences --serve in a real browser: headless Chromium opens the
// page for a test printer, works the sheet as a user would, and the stored
// record is read back with pxdrv settings show. A screenshot of each page
// goes to the output folder.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const [pxdrv, output, chromium] = process.argv.slice(2);
const source = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const state = path.join(output, 'state');
fs.rmSync(output, { recursive: true, force: true });
fs.mkdirSync(output, { recursive: true });

let passed = 0;
let failed = 0;
// The pxdrv servers a check started: one left running by a failed check is
// stopped, so the next check and the test's end do not wait for it.
const servers = new Set();
async function check(name, body) {
  try {
    await body();
    ++passed;
    console.log(`ok: ${name}`);
  } catch (e) {
    ++failed;
    console.log(`FAILED: ${name}\n${e.stack || e}`);
  } finally {
    for (const child of servers) {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    }
    servers.clear();
  }
}

function pxdrvRun(...args) {
  return execFileSync(pxdrv, [...args, '--state', state], { encoding: 'utf8' });
}

// The printer's stored default record, field by field, as pxdrv printer
// show decodes it.
function storedSettings() {
  return JSON.parse(pxdrvRun('printer', 'show', 'Office')).defaultSettings;
}

function within(promise, ms, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// pxdrv preferences --serve, with the address it prints and its exit.
async function serve(...extra) {
  const child = spawn(pxdrv, ['preferences', '--printer', 'Office', '--serve', '--state', state, ...extra],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.add(child);
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  const address = new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      const found = line.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}/);
      if (found) resolve(found[0]);
    });
    child.on('exit', () => reject(new Error('pxdrv ended before it printed the page\'s address')));
  });
  return { child, exited: () => within(exited, 20000, 'pxdrv\'s exit'), url: await within(address, 20000, 'the address') };
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 900, height: 720 });
  await page.goto(url);
  await page.waitForSelector('body[data-state="open"]');
  return page;
}

async function settled(page) {
  await page.waitForFunction(() => (document.body.dataset.pending || '0') === '0');
}

async function tabs(page) {
  return page.$$eval('#tabs button', (buttons) => buttons.map((b) => b.textContent));
}

async function chooseTab(page, title) {
  await page.evaluate((t) => [...document.querySelectorAll('#tabs button')].find((b) => b.textContent === t).click(), title);
  await settled(page);
  await page.waitForFunction((t) => document.body.dataset.current === t, {}, title);
}

async function screenshot(page, name) {
  const sheet = await page.$('#sheet');
  await sheet.screenshot({ path: path.join(output, `${name}.png`) });
}

async function press(page, id, outcome) {
  await page.click(`#buttons [data-id="${id}"]`);
  await page.waitForSelector(`body[data-state="${outcome}"]`);
}

const control = (id) => `#page [data-id="${id}"]`;

// Chooses the first item of a combo or list box whose text starts so.
async function chooseItem(page, id, start) {
  const value = await page.$eval(control(id), (select, text) =>
    [...select.options].map((o) => o.value).find((v) => v.startsWith(text)), start);
  assert.ok(value !== undefined, `control ${id} has no item "${start}..."`);
  await page.select(control(id), value);
  await settled(page);
}

pxdrvRun('printer', 'add', 'Office', '--model', path.join(source, 'models', 'BITTERN.PPD'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check'],
});

try {
  await check('the document sheet shows each page; OK stores the record', async () => {
    const before = storedSettings();
    const server = await serve();
    const { origin } = new URL(server.url);
    // The address without its token opens nothing.
    assert.equal((await fetch(origin + '/')).status, 403);
    assert.equal((await fetch(origin + '/api/sheet')).status, 403);
    assert.equal((await fetch(origin + '/api/step', { method: 'POST', body: '{"ok": true}' })).status, 403);

    const page = await open(browser, server.url);
    const titles = await tabs(page);
    assert.deepEqual(titles, ['Basic', 'Advanced', 'Support']);
    for (const title of titles) {
      await chooseTab(page, title);
      await screenshot(page, `document-${title}`);
    }
    await chooseTab(page, 'Support');
    assert.equal(await page.$eval(control(459), (e) => e.textContent), 'Printer Driver');
    assert.match(await page.$eval(control(460), (e) => e.src), /^data:image\/png;base64,/);
    // A click on a button the page draws itself reaches it at the point clicked.
    await page.click(control(471));
    await settled(page);
    assert.equal(await page.$eval('#status', (e) => e.textContent), '');
    assert.equal(await page.$eval('body', (e) => e.dataset.state), 'open');

    // Paper, orientation and copies on the Basic page; a section of the
    // Advanced page.
    {
      await chooseTab(page, 'Basic');
      await chooseItem(page, 170, 'A4');
      await page.click(control(177));
      await settled(page);
      await page.click(control(179), { clickCount: 3 });
      await page.keyboard.type('3');
      await page.keyboard.press('Tab');
      await settled(page);
      assert.equal(await page.$eval(control(179), (e) => e.value), '3');
      assert.equal(await page.$eval(`${control(177)} input`, (e) => e.checked), true);
      await screenshot(page, 'document-Basic-changed');
      await chooseTab(page, 'Advanced');
      await page.click(control(192));
      await settled(page);
      await screenshot(page, 'document-Advanced-section');
    }
    await press(page, 1, 'ok');
    assert.equal(await server.exited(), 0);
    const after = storedSettings();
    assert.equal(before.dmPaperSize, 1);
    assert.equal(after.dmPaperSize, 9);
    assert.equal(after.dmOrientation, 2);
    assert.equal(after.dmCopies, 3);
    await page.close();
  });

  await check('Cancel changes nothing', async () => {
    const before = storedSettings();
    const server = await serve();
    const page = await open(browser, server.url);
    await chooseTab(page, 'Basic');
    await page.click(control(179), { clickCount: 3 });
    await page.keyboard.type('7');
    await page.keyboard.press('Tab');
    await settled(page);
    await press(page, 2, 'cancel');
    assert.equal(await server.exited(), 0);
    assert.deepEqual(storedSettings(), before);
    await page.close();
  });

  await check('closing the page closes the sheet and changes nothing', async () => {
    const before = storedSettings();
    const server = await serve();
    const page = await open(browser, server.url);
    await page.close({ runBeforeUnload: false });
    assert.equal(await server.exited(), 0);
    assert.deepEqual(storedSettings(), before);
  });

  await check('the device sheet shows its Accessories page', async () => {
    const server = await serve('--device');
    const page = await open(browser, server.url);
    assert.deepEqual(await tabs(page), ['Accessories']);
    assert.equal(await page.$eval(control(440), (e) => e.tagName), 'BUTTON');
    assert.equal(await page.$eval(control(437), (e) => e.tagName), 'SELECT');
    await screenshot(page, 'device-Accessories');
    // Tab goes to the dialog manager, which moves the focus on.
    const focused = () => page.$eval('.control.focus', (e) => e.dataset.id).catch(() => null);
    const first = await focused();
    await page.keyboard.press('Tab');
    await settled(page);
    const next = await focused();
    assert.ok(next !== null && next !== first, `focus ${first} -> ${next}`);
    await press(page, 2, 'cancel');
    assert.equal(await server.exited(), 0);
    await page.close();
  });
} finally {
  await browser.close();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
