// The printer application's sheet pages in a real browser: headless Chromium driven by puppeteer-core.
// Starts cardprint-ipp on a free loopback port in a temporary folder, adds a printer on its own virtual
// printer, works the document and device sheets and their dialogs as a person would, prints a job over IPP
// and checks on the virtual printer that the job carries the settings stored from the page.
//
//   node sheet_pages_test.mjs PROGRAM IPP_TESTS_DIR EXAMPLES_DIR [SCREENSHOT_DIR]
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [program, ippTests, examples, screenshots] = process.argv.slice(2);
const temp = fs.mkdtempSync(path.join(os.tmpdir(), 'card-sheet-pages-'));
let server = null;
let browser = null;

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, seconds) {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
      socket.once('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`nothing listens on port ${port}`);
}

function ippTool(uri, test, defines, file) {
  const args = ['-t', '-I'];
  for (const d of defines) args.push('-d', d);
  if (file) args.push('-f', file);
  args.push(uri, path.join(ippTests, test));
  const ran = spawnSync('ipptool', args, { encoding: 'utf8', timeout: 120000 });
  assert.equal(ran.status, 0, `ipptool ${test}: ${ran.stdout}${ran.stderr}`);
}

// Prints the example picture over IPP; the job header's setting lines ("+...") of the card printed.
let printed = 0;
function printHeader(port) {
  ippTool(`ipp://localhost:${port}/ipp/print/card`, 'print-and-end.test', ['filetype=image/png'],
    path.join(examples, 'photo.png'));
  const cards = path.join(temp, 'state', 'root', 'virtual-printer', 'cards');
  const card = fs.readdirSync(cards).sort()[printed++];
  assert.ok(card, 'the job printed a card');
  const transcript = fs.readFileSync(path.join(cards, card, 'transcript.txt'), 'utf8');
  return transcript.split('\n').filter((line) => line.startsWith('+'));
}

// The page answers every action with the new state of the views: act, then wait for it.
async function act(page, action) {
  await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }), action()]);
}

const layer = (caption) => `.fe-window[aria-label="${caption}"]`;
async function said(page) { return page.$eval('.fe-said', (e) => e.textContent); }

async function openSheet(page, base, kind) {
  await page.goto(`${base}/card-sheets?printer=1&sheet=${kind}`, { waitUntil: 'load' });
  await act(page, () => page.click(`button[onclick*="'open'"]`));
  await page.waitForSelector('.fe-window[data-kind="sheet"]');
}

async function pressSheetButton(page, text) {
  const [button] = await page.$$(`xpath/.//div[contains(@class,'fe-buttons')]/button[normalize-space()='${text}']`);
  assert.ok(button, `the sheet has a ${text} button`);
  await act(page, () => button.click());
}

async function main() {
  const port = await freePort();
  const base = `http://localhost:${port}`;
  const log = fs.openSync(path.join(temp, 'server.txt'), 'w');
  server = spawn(program, ['server', '-o', `state-directory=${temp}/state`, '-o', `server-port=${port}`,
    '-o', 'domain-socket=none', '-o', 'listen-hostname=localhost', '-o', `log-file=${temp}/ipp.log`,
    '-o', 'clock-scale=1000'], { stdio: ['ignore', log, log], detached: true });
  await waitForPort(port, 30);
  ippTool(`ipp://localhost:${port}/ipp/system`, 'create-printer.test', ['name=card', 'device=sim:', 'user=tester']);

  // The header of a job printed before anything was changed.
  const firstHeader = printHeader(port);

  // Loopback only: every other host name fails at once, so no page can wait on the network.
  const args = ['--headless=new', '--disable-gpu', '--no-first-run',
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args,
    userDataDir: path.join(temp, 'browser') });
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  page.on('dialog', (d) => d.dismiss());
  // The pages ask the server alone: no web font, script or picture comes from another host.
  const elsewhere = [];
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.protocol.startsWith('http') && !['localhost', '127.0.0.1'].includes(url.hostname)) elsewhere.push(r.url());
  });

  // The printer's own page links to its sheets.
  await page.goto(`${base}/card`, { waitUntil: 'load' });
  assert.ok(await page.$('a[href*="/card-sheets?printer=1&sheet=document"]'), 'the printer page links the document sheet');

  // A form posted without the page's token is refused and changes nothing.
  const forged = await page.evaluate(async (url) => {
    const body = new URLSearchParams({ verb: 'open', target: '', value: '' });
    const answer = await fetch(url, { method: 'POST', body });
    return answer.text();
  }, `${base}/card-sheets?printer=1&sheet=document`);
  assert.match(forged, /Invalid form submission/);
  assert.doesNotMatch(forged, /data-kind="sheet"/);

  // Document sheet: "Black Panel" changed and applied.
  await openSheet(page, base, 'document');
  await act(page, () => page.select('select[aria-label="Black Panel"]', 'Use Always'));
  assert.equal(await page.$eval('select[aria-label="Black Panel"]', (e) => e.value), 'Use Always');
  await pressSheetButton(page, 'Apply');
  assert.match(await said(page), /applied/);

  // "Head Settings": a slider moved with the keyboard, then the dialog closed.
  await act(page, () => page.click('button[aria-label="Head Settings"]'));
  await page.waitForSelector(layer('Head Settings'));
  assert.ok(await page.$(`${layer('Quilo Tessel Card Printer')}[inert]`), 'the sheet under the dialog is inert');
  const slider = `${layer('Head Settings')} input[type=range]:not([disabled])`;
  const before = Number(await page.$eval(slider, (e) => e.value));
  const id = await page.$eval(slider, (e) => e.dataset.control);
  await page.focus(slider);
  await act(page, () => page.keyboard.press(before > 0 ? 'ArrowLeft' : 'ArrowRight'));
  const moved = before > 0 ? before - 1 : before + 1;
  assert.equal(Number(await page.$eval(`input[data-control="${id}"]`, (e) => e.value)), moved);
  if (screenshots) await (await page.$(layer('Head Settings'))).screenshot({ path: path.join(screenshots, 'web-head-settings.png') });
  await act(page, () => page.click(`${layer('Head Settings')} button[aria-label="Close"]`));
  assert.equal(await page.$(layer('Head Settings')), null);
  await pressSheetButton(page, 'OK');
  assert.match(await said(page), /defaults for new jobs/);

  // The next job printed over IPP carries the slider's value in its header, and nothing else changed there.
  const after = printHeader(port);
  const changed = after.filter((line, i) => line !== firstHeader[i]);
  assert.equal(after.length, firstHeader.length);
  assert.equal(changed.length, 1, `one header line changed:\n${firstHeader.join('\n')}\n--\n${after.join('\n')}`);
  const was = firstHeader[after.indexOf(changed[0])];
  assert.ok(changed[0].endsWith(` ${moved}`) && was.endsWith(` ${before}`), `${was} became ${changed[0]}`);

  // The sheet opens again on the stored settings. Overlay dialog: a selected area with a coordinate the dialog refuses; its message is shown in the page.
  await openSheet(page, base, 'document');
  assert.equal(await page.$eval('select[aria-label="Black Panel"]', (e) => e.value), 'Use Always');
  await act(page, () => page.click('button[aria-label="Front Overlay Varnish"]'));
  const overlay = layer('Front Overlay Varnish');
  await page.waitForSelector(overlay);
  await act(page, () => page.select(`${overlay} select`, 'Selected area overlay varnish'));
  const left = `${overlay} input[type=text][aria-label="Left"]`;
  assert.equal(await page.$eval(left, (e) => e.disabled), false);
  await page.click(left, { clickCount: 3 });
  await page.keyboard.type('9999');
  await act(page, () => page.keyboard.press('Enter'));
  const box = await page.waitForSelector('.fe-window[data-kind="box"]');
  assert.match(await box.evaluate((e) => e.textContent), /Invalid coordinates/);
  if (screenshots) await (await page.$('.fe-stack')).screenshot({ path: path.join(screenshots, 'web-overlay-message.png') });
  await act(page, () => page.click(`.fe-window[data-kind="box"] button`));
  assert.equal(await page.$('.fe-window[data-kind="box"]'), null);
  await act(page, () => page.click(`${overlay} button[aria-label="Close"]`));
  await pressSheetButton(page, 'Cancel');

  // Tools dialog of the device sheet: a command executed, the printer's answer shown.
  await openSheet(page, base, 'device');
  await act(page, () => page.click('button[aria-label="Tools"]'));
  const tools = layer('Tools');
  await page.waitForSelector(tools);
  await page.type(`${tools} input[aria-label="Command to send to printer"]`, 'PR');
  await act(page, () => page.keyboard.press('Tab'));
  await act(page, () => page.click(`${tools} button[aria-label="Execute"]`));
  assert.match(await page.$eval(`${tools} textarea`, (e) => e.value), /<ACK>/);
  await act(page, () => page.click(`${tools} button[aria-label="Close"]`));
  await pressSheetButton(page, 'OK');
  assert.deepEqual(elsewhere, [], 'the pages ask no other host');
}

let failed = false;
try {
  await main();
  console.log('sheet pages: all checks passed');
} catch (error) {
  failed = true;
  console.error(error);
  try { console.error(fs.readFileSync(path.join(temp, 'server.txt'), 'utf8').slice(-2000)); } catch {}
} finally {
  if (browser) await browser.close().catch(() => {});
  if (server) {
    try { process.kill(-server.pid, 'SIGTERM'); } catch {}
    await new Promise((r) => { server.once('exit', r); setTimeout(r, 10000); });
    try { process.kill(-server.pid, 'SIGKILL'); } catch {}
  }
  fs.rmSync(temp, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
