"""What the browser tests share: a headless Chromium of its own profile and
the screen of the page it shows. Exits 77 (the test is skipped) when no
browser is installed."""
import os
import re
import shutil
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
except ImportError:
    print("python3-selenium is not installed")
    sys.exit(77)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
if not (os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)):
    print("chromium or chromedriver is not installed")
    sys.exit(77)


def fail(message, driver=None):
    if driver is not None:
        print("---- screen ----\n" + "\n".join(screen_lines(driver)), file=sys.stderr)
    raise SystemExit("FAIL: " + message)


def browser(*extra_flags):
    """A fresh profile each: its own cookies."""
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--window-size=1100,760",
                 "--user-data-dir=" + tempfile.mkdtemp(prefix="web-e2e-chromium-"), *extra_flags):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def screen_lines(driver):
    text = driver.execute_script(
        "return Array.from(document.querySelectorAll('#screen span'), s => s.textContent).join('')")
    return [text[i * 80:(i + 1) * 80] for i in range(25)]


def wait_until(check, what, driver, timeout=20):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what, driver)


def wait_for(driver, pattern, timeout=20):
    return wait_until(lambda: re.search(pattern, "\n".join(screen_lines(driver))), repr(pattern), driver, timeout)


def keys(driver, *sequence):
    for key in sequence:
        ActionChains(driver).send_keys(key).perform()
