'use strict';
// The planner's screen in the page: a grid of 80 x 25 cells painted from
// the screen manager's frames (text only, never markup), keys and clicks
// sent back as the same key names the terminal gives.
(() => {
  const ROWS = 25, COLS = 80;
  const screen = document.getElementById('screen');
  const chart = document.getElementById('chart');
  const chartImage = document.getElementById('chart-image');
  const ended = document.getElementById('ended');
  const statusLine = document.getElementById('status');
  const printout = document.getElementById('printout');
  const cells = [];
  let socket = null, mouse = false, caret = -1, finished = false, chartShown = false;
  let windowSeconds = 600, lostSince = null;

  for (let i = 0; i < ROWS * COLS; i++) {
    const span = document.createElement('span');
    span.className = 'a0';
    span.textContent = ' ';
    cells.push(span);
    screen.appendChild(span);
  }

  function paint(i, glyph, attr) {
    const cell = cells[i];
    if (!cell) return;
    cell.textContent = String(glyph);
    cell.className = 'a' + (Number(attr) | 0) + (i === caret ? ' caret' : '');
  }
  function setCaret(pos) {
    const next = Array.isArray(pos) ? (pos[0] - 1) * COLS + (pos[1] - 1) : -1;
    if (cells[caret]) cells[caret].classList.remove('caret');
    caret = next;
    if (cells[caret]) cells[caret].classList.add('caret');
  }
  function setMouse(on) {
    mouse = !!on;
    screen.classList.toggle('mouse', mouse);
  }
  function showChart(n) {
    chartShown = true;
    chartImage.src = 'chart.svg?n=' + encodeURIComponent(n);
    chart.hidden = false;
  }
  function hideChart() {
    chartShown = false;
    chart.hidden = true;
    chartImage.removeAttribute('src');
  }
  function showPrintout(count, pdf) {
    if (count > 0 && pdf) printout.hidden = false;
  }
  function end(text, details) {
    finished = true;
    hideChart();
    document.getElementById('ended-text').textContent = text;
    document.getElementById('ended-details').textContent = details || '';
    ended.hidden = false;
    statusLine.textContent = 'The session has ended.';
  }

  function handle(m) {
    switch (m.t) {
    case 'full':
      for (let i = 0; i < ROWS * COLS; i++) paint(i, m.g[i], m.a[i]);
      setCaret(m.caret);
      setMouse(m.mouse);
      if (m.window) windowSeconds = m.window;
      if (m.chart) showChart(m.chart); else hideChart();
      showPrintout(m.prints, m.pdf);
      break;
    case 'cells':
      for (const [i, g, a] of m.c) paint(i, g, a);
      setCaret(m.caret);
      setMouse(m.mouse);
      break;
    case 'chart': showChart(m.n); break;
    case 'chart_closed': hideChart(); break;
    case 'print': showPrintout(m.n, m.pdf); break;
    case 'ended': end(m.text, m.details); break;
    }
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + location.pathname.replace(/[^/]*$/, '') + 'ws');
    socket.onopen = () => {
      lostSince = null;
      statusLine.textContent = 'Connected.';
    };
    socket.onmessage = (e) => {
      try { handle(JSON.parse(e.data)); } catch (err) { statusLine.textContent = 'Bad frame: ' + err; }
    };
    socket.onclose = () => {
      socket = null;
      if (finished) return;
      if (lostSince === null) lostSince = Date.now();
      if (Date.now() - lostSince > windowSeconds * 1000) {
        end('The connection was away for longer than ' + Math.round(windowSeconds / 60) +
            ' minutes: the program got the end of its input and stopped.', '');
        return;
      }
      statusLine.textContent = 'Connection lost; trying again\u2026';
      setTimeout(connect, 1000);
    };
  }

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  const named = {
    ArrowUp: 'UPA', ArrowDown: 'DNA', ArrowLeft: 'LEA', ArrowRight: 'RIA',
    Enter: 'RET', Escape: 'ESC', PageUp: 'PGU', PageDown: 'PGD', Home: 'HOM', End: 'END',
    Backspace: 'BSP', Delete: 'DEL',
    F1: 'FK1', F2: 'FK2', F3: 'FK3', F4: 'FK4', F5: 'FK5', F6: 'FK6', F7: 'FK7', F8: 'FK8', F9: 'FK9', F10: 'FK0',
  };
  // Keys the program uses are taken; every other key (Ctrl-W, Ctrl-R,
  // Alt-arrows, F11, F12, ...) is left to the browser.
  document.addEventListener('keydown', (e) => {
    if (finished || e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
    let message = null;
    if (e.key === 'Tab') message = { key: e.shiftKey ? 'BAT' : 'TAB' };
    else if (named[e.key]) message = { key: named[e.key] };
    else if (e.key.length === 1 && e.key >= ' ' && e.key <= '~') message = { char: e.key };
    if (!message) return;
    e.preventDefault();
    send(message);
  });

  function cellOf(target) {
    const i = cells.indexOf(target);
    return i < 0 ? null : [Math.floor(i / COLS) + 1, (i % COLS) + 1];
  }
  screen.addEventListener('click', (e) => {
    const at = cellOf(e.target);
    if (mouse && at) send({ click: at });
  });
  screen.addEventListener('contextmenu', (e) => {
    const at = cellOf(e.target);
    if (!mouse || !at) return;
    e.preventDefault();
    send({ rclick: at });
  });
  chartImage.addEventListener('click', () => { if (chartShown) send({ key: 'RET' }); });
  // Leaving the page while the program runs asks first.
  window.addEventListener('beforeunload', (e) => {
    if (finished) return;
    e.preventDefault();
    e.returnValue = '';
  });

  screen.focus();
  connect();
})();
