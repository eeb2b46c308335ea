#!/usr/bin/python3
"""The class server over HTTPS in real headless Chromiums, two teams at once.

    class_browser_test.py SCRMGR SAMPLE_DIR SAMPLE_SOURCE MKSAMPLE ARTEFACTS

Two teams (red on the sample company, blue on one whose home office is
called BLUESTAR HQ) log in from two browser profiles, each with its own
cookies, and start the planner: each page shows its own company, and keys
pressed in one page leave the other's screen as it was. Blue first opens
red's page without a login: the login page comes instead, and after it
blue's own home page, never red's program. A second login of red gets the
running planner, not a second one. Exit 77 when no browser is installed.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from browser_support import browser, fail, keys, screen_lines, wait_for, wait_until
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

SCRMGR, SAMPLE, SAMPLE_SOURCE, MKSAMPLE, ARTEFACTS = sys.argv[1:6]
os.makedirs(ARTEFACTS, exist_ok=True)
MAIN_MENU = "TO CONTINUE MAKE A SELECTION"


def company_named(work, sources, home_office):
    """A copy of the sample company whose home office is `home_office`."""
    os.makedirs(sources)
    for name in os.listdir(SAMPLE_SOURCE):
        shutil.copy(os.path.join(SAMPLE_SOURCE, name), sources)
    path = os.path.join(sources, "company.desc")
    text = re.sub(r'^1 +"MERIDIAN HQ"/24', '1 "%s"/24' % home_office, open(path).read(), flags=re.M)
    open(path, "w").write(text)
    subprocess.run([MKSAMPLE, work, sources], check=True, capture_output=True)


def password_hash(password):
    done = subprocess.run([SCRMGR, "--hash-password"], input=password + "\n" + password + "\n", text=True,
                          capture_output=True, check=True)
    return done.stdout.strip().splitlines()[-1]


class ClassServer:
    """scrmgr --serve on a class file of the teams {name: folder}, over HTTPS."""

    def __init__(self, top, teams):
        key, certificate = os.path.join(top, "server.key"), os.path.join(top, "server.crt")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                        "-out", certificate], check=True, capture_output=True)
        text = 'listen = "127.0.0.1:0"\ntls_certificate = "%s"\ntls_key = "%s"\n' % (certificate, key)
        for name, folder in teams.items():
            text += '[[team]]\nname = "%s"\nfolder = "%s"\npassword_hash = "%s"\n' % (name, folder,
                                                                                      password_hash(name + " secret"))
        class_file = os.path.join(top, "class.toml")
        open(class_file, "w").write(text)
        self.proc = subprocess.Popen([SCRMGR, "--serve", class_file], stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        match = re.search(r"on 127\.0\.0\.1:(\d+) over https", line)
        if not match:
            self.proc.kill()
            fail("the server did not start: %r" % line)
        self.base = "https://127.0.0.1:%s" % match.group(1)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            status = self.proc.wait(30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the server did not stop")
        return status, self.proc.stderr.read()


def log_in(driver, team, shot=None):
    wait_until(lambda: driver.find_elements(By.NAME, "team"), "the login form", driver)
    if shot:
        driver.save_screenshot(os.path.join(ARTEFACTS, shot))
    driver.find_element(By.NAME, "team").send_keys(team)
    driver.find_element(By.NAME, "password").send_keys(team + " secret")
    driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    wait_until(lambda: driver.find_elements(By.TAG_NAME, "h1") and "Team " + team in driver.find_element(
        By.TAG_NAME, "h1").text, "the home page of " + team, driver)


def start_planner(driver, own, other):
    driver.find_element(By.CSS_SELECTOR, "button[value=planner]").click()
    wait_for(driver, "Press Enter to start")
    keys(driver, Keys.ENTER)
    wait_for(driver, MAIN_MENU)
    screen = "\n".join(screen_lines(driver))
    if own not in screen or other in screen:
        fail("the page does not show the team's own company %s" % own, driver)


def keys_leave_the_other_alone(active, idle):
    """Keys in `active` change its screen; `idle` shows what it showed."""
    before = screen_lines(idle)
    keys(active, Keys.ARROW_LEFT, Keys.ENTER)
    wait_for(active, "INPUT MENU")
    keys(active, Keys.ESCAPE)
    wait_for(active, MAIN_MENU)
    keys(active, Keys.ARROW_RIGHT, Keys.ENTER)
    wait_until(lambda: MAIN_MENU not in "".join(screen_lines(active)), "the next screen", active)
    if screen_lines(idle) != before:
        fail("keys in one team's page changed the other's screen", idle)
    keys(active, Keys.ESCAPE)
    wait_for(active, MAIN_MENU)


def quit_planner(driver):
    keys(driver, Keys.ESCAPE)
    wait_until(lambda: driver.execute_script("return !document.getElementById('ended').hidden"), "the last screen",
               driver)


def main():
    top = tempfile.mkdtemp(prefix="class-e2e-")
    red_folder, blue_folder = os.path.join(top, "red"), os.path.join(top, "blue")
    shutil.copytree(SAMPLE, red_folder)
    company_named(blue_folder, os.path.join(top, "blue-sources"), "BLUESTAR HQ")
    server = ClassServer(top, {"red": red_folder, "blue": blue_folder})
    drivers = []
    try:
        red = browser("--ignore-certificate-errors")
        drivers.append(red)
        red.get(server.base + "/")
        log_in(red, "red", "class_login.png")
        red.save_screenshot(os.path.join(ARTEFACTS, "class_home.png"))
        start_planner(red, "MERIDIAN HQ", "BLUESTAR HQ")
        red_page = red.current_url

        # Blue, in a profile of its own, tries red's page first.
        blue = browser("--ignore-certificate-errors")
        drivers.append(blue)
        blue.get(red_page)
        log_in(blue, "blue", "class_login_from_page.png")
        if blue.current_url != server.base + "/":
            fail("after the login blue is at %s" % blue.current_url, blue)
        start_planner(blue, "BLUESTAR HQ", "MERIDIAN HQ")
        if blue.current_url == red_page:
            fail("blue got red's program")
        red.save_screenshot(os.path.join(ARTEFACTS, "class_red.png"))
        blue.save_screenshot(os.path.join(ARTEFACTS, "class_blue.png"))

        keys_leave_the_other_alone(red, blue)
        keys_leave_the_other_alone(blue, red)

        # Red logs in again elsewhere: its running planner, the same screen.
        again = browser("--ignore-certificate-errors")
        drivers.append(again)
        again.get(server.base + "/")
        log_in(again, "red")
        if again.find_elements(By.CSS_SELECTOR, "button[value=planner]"):
            fail("a second login of red is offered a second planner", again)
        again.save_screenshot(os.path.join(ARTEFACTS, "class_already_open.png"))
        again.find_element(By.LINK_TEXT, "go back to it").click()
        wait_for(again, MAIN_MENU)
        if again.current_url != red_page or "MERIDIAN HQ" not in "".join(screen_lines(again)):
            fail("the second login of red is not on its running planner", again)

        quit_planner(red)
        quit_planner(blue)
    finally:
        for driver in drivers:
            driver.quit()
        status, log = server.stop()
        shutil.rmtree(top, ignore_errors=True)
    if status != 0:
        fail("the server ended with %d: %s" % (status, log))
    if log.count("start of cashplan for team red") != 1 or log.count("start of cashplan for team blue") != 1:
        fail("not one planner a team:\n" + log)
    print("ok class browser test; screenshots in " + ARTEFACTS)


main()
