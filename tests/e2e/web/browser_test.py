#!/usr/bin/python3
"""The web screen manager end to end in a real headless Chromium.

    browser_test.py SCRMGR BIN_DIR SAMPLE_DIR SAMPLE_SOURCE MKSAMPLE ARTEFACTS

Runs the planner behind `scrmgr --web` on a copy of the sample company and
drives it through the page: main menu, an area view, an estimate, an H3
form, a printout as PDF, quitting; then TRAVONAL with a chart; then a
company whose name holds markup. Also checks the token, routes and
WebSocket origin from outside the browser. Exit 77 when no browser is
installed (the test is skipped).
"""
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

from browser_support import browser, fail, keys, screen_lines, wait_for, wait_until
from selenium.webdriver.common.keys import Keys

SCRMGR, BIN, SAMPLE, SAMPLE_SOURCE, MKSAMPLE, ARTEFACTS = sys.argv[1:7]
os.makedirs(ARTEFACTS, exist_ok=True)


class Session:
    """scrmgr --web PROGRAM in FOLDER; the URL it printed."""

    def __init__(self, folder, program, extra_env=None):
        env = dict(os.environ, PATH=BIN + ":" + os.environ.get("PATH", ""), **(extra_env or {}))
        self.proc = subprocess.Popen([SCRMGR, "--web", os.path.join(BIN, program)], cwd=folder, env=env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        match = re.search(r"(http://127\.0\.0\.1:(\d+)/([0-9a-f]+)/)", line)
        if not match:
            self.proc.kill()
            fail("no URL printed: %r %s" % (line, self.proc.stderr.read()))
        self.url, self.port, self.token = match.group(1), int(match.group(2)), match.group(3)

    def finish(self, timeout=20):
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("scrmgr did not end")
        return status, self.proc.stderr.read()


def click_text(driver, text):
    """Clicks the first cell of the first place the screen shows `text`."""
    at = "".join(screen_lines(driver)).find(text)
    if at < 0:
        fail("no %r on the screen to click" % text, driver)
    driver.find_element("css selector", "#screen span:nth-child(%d)" % (at + 1)).click()


def final_cash(driver, area):
    match = wait_for(driver, r"│ " + area + r" +(-?[0-9]+\.[0-9][0-9])")
    return match.group(1)


def http_status(url, headers=None):
    try:
        with urllib.request.urlopen(urllib.request.Request(url, headers=headers or {}), timeout=10) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


def upgrade_status(port, path, origin):
    """The status line a WebSocket upgrade request gets (101 or a refusal)."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                   "Origin: %s\r\n\r\n" % (path, port, origin)).encode())
        return int(s.recv(200).split(b" ")[1])


def check_routes(session):
    base = "http://127.0.0.1:%d" % session.port
    wrong = "f" * len(session.token)
    cases = [("/", 403), ("/" + wrong + "/", 403), ("/" + session.token, 404), (session.url, 200),
             (session.url + "page.js", 200), (session.url + "../index.html", 404), (session.url + "etc/passwd", 404),
             (session.url + "%2e%2e/x", 404), (session.url + "chart.svg", 404)]
    for path, expected in cases:
        url = path if path.startswith("http") else base + path
        # urllib would fold "../" away; send the target as it stands.
        with socket.create_connection(("127.0.0.1", session.port), timeout=10) as s:
            target = url[len(base):]
            s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n" % (target, session.port)).encode())
            reply = b""
            while chunk := s.recv(65536):
                reply += chunk
        status = int(reply.split(b" ")[1])
        if status != expected:
            fail("%s answered %d, not %d" % (target, status, expected))
        head = reply.split(b"\r\n\r\n")[0].decode().lower()
        if "x-content-type-options: nosniff" not in head or "content-security-policy: default-src 'none'" not in head:
            fail("%s lacks nosniff or the content security policy" % target)
    own = "http://127.0.0.1:%d" % session.port
    ws = "/%s/ws" % session.token
    for path, origin, expected in [(ws, "http://evil.example", 403), (ws, "http://localhost:%d" % session.port, 403),
                                   ("/%s/ws" % wrong, own, 403), (ws, own, 101)]:
        got = upgrade_status(session.port, path, origin)
        if got != expected:
            fail("WebSocket upgrade %s from %s answered %d, not %d" % (path, origin, got, expected))


def planner_run(work):
    shutil.copytree(SAMPLE, work)
    session = Session(work, "cashplan", {"SUITE_PRINTER": os.path.join(work, "printout.txt")})
    est_before = open(os.path.join(work, "COMPANY.EST"), "rb").read()
    driver = browser()
    try:
        driver.get(session.url)
        wait_for(driver, "Press Enter to start")
        check_routes(session)
        keys(driver, Keys.ENTER)
        wait_for(driver, "TO CONTINUE MAKE A SELECTION")
        before = final_cash(driver, "SUDMARK")
        driver.save_screenshot(os.path.join(ARTEFACTS, "main_menu.png"))

        # An area view, chosen with a click as at the terminal, paged down.
        click_text(driver, "View")
        wait_for(driver, "VIEW AREA OR HOME OFFICE")
        keys(driver, Keys.ENTER)
        wait_for(driver, "Currency")
        keys(driver, Keys.ENTER)
        wait_for(driver, r"1\.RECEIPTS")
        keys(driver, "2")
        wait_for(driver, "DISBURSEMENTS")
        first_page = screen_lines(driver)
        keys(driver, Keys.PAGE_DOWN)
        wait_until(lambda: screen_lines(driver) != first_page, "the next page", driver)
        keys(driver, Keys.ESCAPE, Keys.ESCAPE, Keys.ESCAPE, Keys.ESCAPE)
        wait_for(driver, "TO CONTINUE MAKE A SELECTION")

        # An estimate of the second area.
        keys(driver, Keys.ARROW_LEFT, Keys.ENTER)
        wait_for(driver, "INPUT MENU")
        keys(driver, "2")
        wait_for(driver, "Choose the area")
        keys(driver, "2")
        wait_for(driver, "ESTIMATES FOR THIS PERIOD of +SUDMARK")
        keys(driver, Keys.ENTER, "60000", Keys.ENTER)
        wait_for(driver, r"sales estimate +│ +60000\.00")
        keys(driver, Keys.ESCAPE)
        wait_for(driver, "Choose the area")
        keys(driver, Keys.ESCAPE)
        wait_until(lambda: "Choose the area" not in "".join(screen_lines(driver)), "the input menu", driver)

        # An exchange rate, which the company file keeps.
        keys(driver, "3")
        wait_for(driver, "Exchange rates for this period")
        keys(driver, Keys.TAB, "5", Keys.TAB, Keys.ESCAPE)
        wait_until(lambda: "Exchange rates for this period" not in "".join(screen_lines(driver)), "the input menu",
                   driver)
        wait_for(driver, "INPUT MENU")

        # An H3 form of another party.
        keys(driver, "4")
        wait_for(driver, "FORMS INPUT BY OTHER PARTIES")
        keys(driver, "1")
        wait_for(driver, "ADD A FORM")
        keys(driver, "1")
        wait_for(driver, "H3  BANK LOAN")
        keys(driver, "3", Keys.TAB, "1", Keys.TAB, "100", Keys.TAB, "50", Keys.TAB, "20", Keys.TAB, "2", Keys.F10)
        wait_for(driver, "ADD A FORM")
        keys(driver, Keys.ESCAPE)
        wait_for(driver, "FORMS INPUT BY OTHER PARTIES")
        keys(driver, Keys.ESCAPE)
        wait_for(driver, "INPUT MENU")
        keys(driver, Keys.ESCAPE)
        wait_for(driver, "TO CONTINUE MAKE A SELECTION")
        after = final_cash(driver, "SUDMARK")
        if after == before:
            fail("the final cash of SUDMARK stayed %s after the estimate changed" % before, driver)

        # A printout, downloaded as PDF.
        keys(driver, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ENTER)
        wait_for(driver, r"5\. All")
        keys(driver, "5")
        wait_until(lambda: driver.execute_script("return !document.getElementById('printout').hidden"),
                   "the printout link", driver, 30)
        status, headers, body = http_status(session.url + "printout.pdf")
        if status != 200 or not body.startswith(b"%PDF"):
            fail("printout.pdf answered %d with %r" % (status, body[:20]))
        keys(driver, Keys.ESCAPE)
        wait_for(driver, "TO CONTINUE MAKE A SELECTION")

        # Quit: the data are saved and the page says so.
        keys(driver, Keys.ESCAPE)
        wait_until(lambda: driver.execute_script("return !document.getElementById('ended').hidden"), "the last screen",
                   driver)
        last = driver.find_element("id", "ended-text").text
        if "your data was saved" not in last:
            fail("the last screen says %r" % last)
    finally:
        driver.quit()
    status, errors = session.finish()
    if status != 0:
        fail("the planner ended with %d: %s" % (status, errors))
    if open(os.path.join(work, "COMPANY.EST"), "rb").read() == est_before:
        fail("COMPANY.EST was not changed")
    if not re.search(r"^H3", open(os.path.join(work, "DECFOR.OTH"), errors="replace").read(), re.M):
        fail("DECFOR.OTH holds no H3 form")
    if struct.pack("<d", 60000.0) not in open(os.path.join(work, "COMPANY.EST"), "rb").read():
        fail("COMPANY.EST does not hold the new estimate 60000")
    if open(os.path.join(work, "COMPANY.DAT"), "rb").read() == open(os.path.join(SAMPLE, "COMPANY.DAT"), "rb").read():
        fail("COMPANY.DAT does not hold the new exchange rate")


def chart_run(work):
    shutil.copytree(SAMPLE, work)
    session = Session(work, "TRAVONAL")
    driver = browser()
    try:
        driver.get(session.url)
        wait_for(driver, "Press Enter to start")
        keys(driver, Keys.ENTER)
        wait_for(driver, "Sales and marketing cost")
        keys(driver, Keys.ENTER)
        wait_for(driver, "CHOOSE THE AREA")
        keys(driver, Keys.ENTER)
        wait_for(driver, "CHOOSE THE PRODUCT")
        keys(driver, Keys.ENTER)
        wait_until(lambda: driver.execute_script(
            "const i = document.getElementById('chart-image');"
            "return !document.getElementById('chart').hidden && i.complete && i.naturalWidth > 0"),
            "the chart image", driver, 40)
        driver.save_screenshot(os.path.join(ARTEFACTS, "chart.png"))
        for name, kind in (("chart.svg", "image/svg+xml"), ("chart.png", "image/png")):
            status, headers, body = http_status(session.url + name)
            if status != 200 or headers.get("Content-Type") != kind or not body:
                fail("%s answered %d %s" % (name, status, headers.get("Content-Type")))
        # The graph program waits until a key is pressed, then the menu goes on.
        keys(driver, "x")
        wait_until(lambda: driver.execute_script("return document.getElementById('chart').hidden"), "the chart to go",
                   driver)
        wait_for(driver, r"\[Table\]")
        keys(driver, Keys.ESCAPE)
        wait_for(driver, "Sales and marketing cost")
        keys(driver, "q", Keys.ENTER)
        wait_until(lambda: driver.execute_script("return !document.getElementById('ended').hidden"), "the last screen",
                   driver)
    finally:
        driver.quit()
    status, errors = session.finish()
    if status != 0:
        fail("TRAVONAL ended with %d: %s" % (status, errors))


def markup_name_run(work, sources):
    """A home office name with markup, quotes and a control character."""
    os.makedirs(sources)
    for name in os.listdir(SAMPLE_SOURCE):
        shutil.copy(os.path.join(SAMPLE_SOURCE, name), sources)
    path = os.path.join(sources, "company.desc")
    name = b"<script>\"'\x01X"
    text = open(path).read()
    text = re.sub(r'^1 +"MERIDIAN HQ"/24', "1 bytes:" + name.hex() + "000000000000000000000000", text, flags=re.M)
    open(path, "w").write(text)
    subprocess.run([MKSAMPLE, work, sources], check=True, capture_output=True)
    session = Session(work, "cashplan")
    driver = browser()
    try:
        driver.get(session.url)
        wait_for(driver, "Press Enter to start")
        keys(driver, Keys.ENTER)
        # The control character arrives as a blank or a glyph, never raw.
        wait_for(driver, re.escape("│ <script>\"'") + "[ ☺]X")
        elements = driver.execute_script(
            "return [document.scripts.length, document.querySelectorAll('#screen *').length,"
            " document.querySelectorAll('#screen span *').length]")
        if elements != [1, 2000, 0]:
            fail("the name became markup: scripts, cells, nested = %r" % elements, driver)
        keys(driver, Keys.ESCAPE)
        wait_until(lambda: driver.execute_script("return !document.getElementById('ended').hidden"), "the last screen",
                   driver)
    finally:
        driver.quit()
    session.finish()


def main():
    top = tempfile.mkdtemp(prefix="web-e2e-")
    try:
        planner_run(os.path.join(top, "planner"))
        chart_run(os.path.join(top, "chart"))
        markup_name_run(os.path.join(top, "markup"), os.path.join(top, "markup-sources"))
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("ok web browser test; screenshots in " + ARTEFACTS)


main()
