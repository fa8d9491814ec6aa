'use strict';
// The sheet's page: draws what the server describes and sends the user's
// clicks, choices, typing and keys back as steps, one at a time.
const token = new URLSearchParams(location.search).get('token') || '';
const SHEET_BUTTONS = { 1: { ok: true }, 2: { cancel: true }, 0x3021: { apply: true }, 9: { help: true } };
const KEYS = { Tab: 'Tab', Enter: 'Enter', Escape: 'Escape', ' ': 'Space', ArrowLeft: 'Left', ArrowRight: 'Right',
  ArrowUp: 'Up', ArrowDown: 'Down' };
let view = null;
let chain = Promise.resolve();

function $(id) { return document.getElementById(id); }

async function call(method, path, body) {
  const options = { method, headers: { 'X-Pxdrv-Token': token } };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.body = JSON.stringify(body);
  }
  try {
    const response = await fetch(path, options);
    const answer = await response.json().catch(() => ({ error: 'the server sent no answer' }));
    return { status: response.status, answer };
  } catch (e) {
    return { status: 0, answer: { error: 'the server cannot be reached' } };
  }
}

function setStatus(text, error) {
  $('status').textContent = text;
  $('status').className = error ? 'error' : '';
}

// Steps go one after the other, each answered with the sheet as it then is.
let pending = 0;
function send(step) {
  document.body.dataset.pending = String(++pending);
  chain = chain.then(async () => {
    if (view && view.closed) return;
    const { status, answer } = await call('POST', '/api/step', step);
    if (status === 200) {
      setStatus('', false);
      show(answer);
      return;
    }
    if (answer.sheet) show(answer.sheet);
    if (answer.closed) show(answer);
    setStatus(answer.error || 'the server answered ' + status, true);
  }).finally(() => {
    document.body.dataset.pending = String(--pending);
  });
  return chain;
}

// A caption with its "&x" mnemonic underlined ("&&" is an ampersand).
function caption(text, prefixed) {
  const part = document.createDocumentFragment();
  if (!prefixed) {
    part.append(text);
    return part;
  }
  let plain = '';
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '&' && i + 1 < text.length) {
      ++i;
      if (text[i] === '&') {
        plain += '&';
        continue;
      }
      part.append(plain);
      plain = '';
      const u = document.createElement('u');
      u.textContent = text[i];
      part.append(u);
      continue;
    }
    plain += text[i];
  }
  part.append(plain);
  return part;
}

function place(element, rect) {
  element.style.left = rect[0] + 'px';
  element.style.top = rect[1] + 'px';
  element.style.width = (rect[2] - rect[0]) + 'px';
  element.style.height = (rect[3] - rect[1]) + 'px';
}

// The client size and a point of it, from a point of the window.
function clientPoint(w, x, y) {
  const width = w.rect[2] - w.rect[0] - 2 * w.client[0];
  const height = w.rect[3] - w.rect[1] - 2 * w.client[1];
  const clamp = (v, n) => Math.max(0, Math.min(Math.max(n - 1, 0), Math.floor(v)));
  return [clamp(x - w.client[0], width), clamp(y - w.client[1], height)];
}

function onClick(element, act) {
  element.addEventListener('click', (event) => {
    event.preventDefault();
    act(event);
  });
}

function control(w, clickStep) {
  let element;
  const click = () => send(clickStep(w));
  switch (w.kind) {
    case 'text':
      element = document.createElement('div');
      element.append(caption(w.text, w.mnemonic !== undefined));
      element.style.textAlign = w.align;
      break;
    case 'push':
    case 'default':
      element = document.createElement('button');
      element.type = 'button';
      element.append(caption(w.text, true));
      onClick(element, click);
      break;
    case 'check':
    case 'radio': {
      element = document.createElement('label');
      const box = document.createElement('input');
      box.type = w.kind === 'check' ? 'checkbox' : 'radio';
      box.checked = w.checked;
      box.disabled = !w.enabled;
      box.tabIndex = w.tabstop ? 0 : -1;
      const label = document.createElement('span');
      label.append(caption(w.text, true));
      element.append(box, label);
      onClick(element, click);
      break;
    }
    case 'groupbox': {
      element = document.createElement('div');
      if (w.text) {
        const legend = document.createElement('span');
        legend.append(caption(w.text, true));
        element.append(legend);
      }
      break;
    }
    case 'edit':
      element = document.createElement(w.multiline ? 'textarea' : 'input');
      if (!w.multiline) element.type = w.password ? 'password' : 'text';
      element.value = w.text;
      element.readOnly = w.readonly;
      element.dataset.shown = w.text;
      element.addEventListener('change', () => {
        if (element.value !== element.dataset.shown) send({ type: w.id, text: element.value });
      });
      break;
    case 'combo':
    case 'list':
      element = document.createElement('select');
      if (w.kind === 'list') element.size = Math.max(2, w.items.length);
      w.items.forEach((item) => element.append(new Option(item)));
      element.selectedIndex = w.selection;
      element.addEventListener('change', () => send({ select: w.id, index: element.selectedIndex }));
      break;
    case 'updown': {
      element = document.createElement('div');
      const height = w.rect[3] - w.rect[1];
      const width = w.rect[2] - w.rect[0];
      for (const [label, y] of [['\u25b2', height / 4], ['\u25bc', (3 * height) / 4]]) {
        const arrow = document.createElement('button');
        arrow.type = 'button';
        arrow.tabIndex = -1;
        arrow.textContent = label;
        arrow.disabled = !w.enabled;
        onClick(arrow, () => send({ click: w.id, at: clientPoint(w, width / 2, y) }));
        element.append(arrow);
      }
      break;
    }
    default:
      element = document.createElement(w.picture ? 'img' : 'div');
      if (w.picture) {
        element.src = w.picture;
        element.alt = w.text;
        element.draggable = false;
      }
      if (w.enabled) {
        onClick(element, (event) => send({ click: w.id, at: clientPoint(w, event.offsetX, event.offsetY) }));
        element.addEventListener('dblclick', (event) => {
          event.preventDefault();
          send({ dblclick: w.id, at: clientPoint(w, event.offsetX, event.offsetY) });
        });
      }
  }
  element.classList.add('control', w.kind);
  if (w.focus) element.classList.add('focus');
  if (!w.enabled) {
    element.classList.add('disabled');
    if ('disabled' in element) element.disabled = true;
  }
  if (w.kind !== 'check' && w.kind !== 'radio') element.tabIndex = w.tabstop && w.enabled ? 0 : -1;
  element.dataset.id = w.id;
  element.dataset.class = w.class;
  element.dataset.kind = w.kind;
  place(element, w.rect);
  return element;
}

function drawWindows(container, windows, clickStep) {
  container.replaceChildren();
  let focused = null;
  for (const w of windows) {
    if (!w.visible) continue;
    const element = control(w, clickStep);
    container.append(element);
    if (w.focus) focused = element.querySelector('input') || element;
  }
  return focused;
}

function showClosed(outcome) {
  document.body.dataset.state = typeof outcome === 'string' ? outcome : 'error';
  $('sheet').hidden = true;
  $('overlay').hidden = true;
  if (outcome === 'ok') setStatus('The settings are stored. You can close this page.', false);
  else if (outcome === 'cancel') setStatus('Closed without changes. You can close this page.', false);
  else setStatus('The settings could not be stored: ' + (outcome && outcome.error), true);
}

// An edit the user is in: kept as it is (text, caret) when the page is
// drawn anew and the sheet has not changed that edit's text meanwhile.
function editInUse() {
  const active = document.activeElement;
  if (!active || !active.classList || !active.classList.contains('edit')) return null;
  return { id: active.dataset.id, shown: active.dataset.shown, value: active.value,
    start: active.selectionStart, end: active.selectionEnd };
}

function restoreEdit(edit) {
  const element = edit && document.querySelector(`#page .edit[data-id="${edit.id}"], #dialog-body .edit[data-id="${edit.id}"]`);
  if (!element || element.dataset.shown !== edit.shown) return false;
  element.value = edit.value;
  element.focus({ preventScroll: true });
  element.setSelectionRange(edit.start, edit.end);
  return true;
}

let shownText = '';
function show(next) {
  const text = JSON.stringify(next);
  if (text === shownText) return;
  shownText = text;
  view = next;
  const edit = editInUse();
  if (next.closed) {
    showClosed(next.outcome);
    return;
  }
  document.body.dataset.state = 'open';
  for (const [name, colour] of Object.entries(next.colours)) document.documentElement.style.setProperty('--' + name, colour);
  document.body.dataset.current = next.current || '';
  $('caption').textContent = next.caption;
  document.title = next.caption;
  $('client').style.width = next.size[0] + 'px';
  $('client').style.height = next.size[1] + 'px';
  const tabs = $('tabs');
  tabs.replaceChildren();
  if (next.tabsRect) {
    tabs.style.left = next.tabsRect[0] + 'px';
    tabs.style.top = next.tabsRect[1] + 'px';
  }
  for (const title of next.tabs) {
    const tab = document.createElement('button');
    tab.type = 'button';
    tab.role = 'tab';
    tab.textContent = title;
    tab.setAttribute('aria-selected', String(title === next.current));
    tab.tabIndex = -1;
    onClick(tab, () => send({ tab: title }));
    tabs.append(tab);
  }
  let focused = null;
  if (next.page) {
    place($('page'), next.page.rect);
    focused = drawWindows($('page'), next.page.windows, (w) => ({ click: w.id }));
  }
  const sheetFocus = drawWindows($('buttons'), next.buttons, (w) => SHEET_BUTTONS[w.id] || { cancel: true });
  focused = focused || sheetFocus;
  const notices = $('notices');
  notices.replaceChildren();
  for (const request of next.requests) {
    const line = document.createElement('p');
    line.textContent = (request.kind === 'help' ? 'Help: ' : request.kind === 'run' ? 'Run: ' : 'Open: ') +
      request.text.join(' \u2014 ');
    notices.append(line);
  }
  const overlay = $('overlay');
  overlay.hidden = !next.dialog;
  if (next.dialog) {
    $('dialog-caption').textContent = next.dialog.caption;
    const body = $('dialog-body');
    body.style.width = next.dialog.size[0] + 'px';
    body.style.height = next.dialog.size[1] + 'px';
    focused = drawWindows(body, next.dialog.windows, (w) => ({ click: w.id })) || body;
  }
  if (!restoreEdit(edit) && focused && focused.focus) focused.focus({ preventScroll: true });
}

// The dialog manager moves the focus, follows mnemonics and presses default
// buttons: keys go to it rather than to the browser.
function keyStep(event) {
  if (event.altKey && /^[a-zA-Z0-9]$/.test(event.key)) return { key: event.key.toUpperCase(), alt: true };
  const key = KEYS[event.key];
  if (!key) return null;
  const target = event.target;
  const typing = target && (target.tagName === 'INPUT' && target.type !== 'checkbox' && target.type !== 'radio' ||
    target.tagName === 'TEXTAREA');
  if (typing && key !== 'Tab' && key !== 'Enter' && key !== 'Escape') return null;
  if (typing && target.tagName === 'TEXTAREA' && key === 'Enter') return null;
  return { key, shift: event.shiftKey, ctrl: event.ctrlKey };
}

document.addEventListener('keydown', (event) => {
  if (!view || view.closed) return;
  const step = keyStep(event);
  if (!step) return;
  event.preventDefault();
  const target = event.target;
  const edit = target && target.closest && target.closest('.edit');
  if (edit && edit.value !== edit.dataset.shown) {
    // The typed text first; the edit hands the focus on itself.
    edit.dataset.shown = edit.value;
    send({ type: Number(edit.dataset.id), text: edit.value });
    if (step.key === 'Tab') return;
  }
  send(step);
});
// A released Space or Enter would click the browser's own button too.
document.addEventListener('keyup', (event) => {
  if (KEYS[event.key] === 'Space' || KEYS[event.key] === 'Enter') event.preventDefault();
});

// Leaving the page closes the sheet as Cancel, unless the page comes back.
window.addEventListener('pagehide', () => {
  if (view && !view.closed) navigator.sendBeacon('/api/close?token=' + encodeURIComponent(token));
});

// What the sheet's timers change shows up while the page is idle.
setInterval(() => {
  if (!view || view.closed || pending !== 0 || document.visibilityState !== 'visible') return;
  chain = chain.then(async () => {
    const { status, answer } = await call('GET', '/api/sheet');
    if (status === 200 || answer.closed) show(answer);
  });
}, 1000);

call('GET', '/api/sheet').then(({ status, answer }) => {
  if (status === 200 || answer.closed) show(answer);
  else setStatus(answer.error || 'the server answered ' + status, true);
});
