#!/usr/bin/python3
"""The score server's pages in a real browser.

Starts the real tovmira-server on 127.0.0.1 and a free port (as an
unprivileged user when run as root), uploads signed records made by the
game's own tag code (tov-record-maker), then opens the pages in headless
Chromium through Selenium, 360 and 1280 pixels wide: the table, a country
filter, a period, a difficulty, paging forward and back, a player's place,
the five languages, the start and help pages, an empty table and a bad
parameter. Each check asserts that nothing scrolls sideways, that the
browser logged no error, that every text the page draws has a contrast of
4.5:1 or more against what it is drawn on, and that the rows shown are the
uploaded rows in the table's order, worked out here from the rows
themselves. Screenshots land in the output folder.

usage: browser_test.py SERVER RECORD_MAKER LANG_DIR OUT_DIR

Run it with Debian's /usr/bin/python3, whose Selenium is Debian's. It ends
with the line "N passed, N failed".
"""
import datetime
import json
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request
import gzip

import jsonschema

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

WIDTHS = (360, 1280)
LANGUAGES = ("en", "fr", "de", "it", "es")
PAGE_ROWS = 50
WAVES_PER_SYSTEM = 10
# The date of a row as each language writes it.
DATE_FORMS = {"en": "%Y-%m-%d", "de": "%d.%m.%Y", "fr": "%d/%m/%Y", "it": "%d/%m/%Y", "es": "%d/%m/%Y"}
# The texts a page in each language must show, from the game's catalogue.
TITLE_KEY = "WORLDWIDESCORES"
HELP_KEY = "ONLINEHELP"


def game_catalogue(lang_dir):
    """The game's texts as its translators wrote them (assets/lang, UTF-8)."""
    texts = {}
    for code in LANGUAGES:
        table = {}
        with open(os.path.join(lang_dir, code + ".txt"), encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line or line.startswith("#") or "=" not in line:
                    continue
                key, text = line.split("=", 1)
                table[key] = text.replace("\\x20", " ").replace("\\\\", "\\")
        texts[code] = table
    return texts


def country_codes(lang_dir):
    """The country codes in the game's order, from the English catalogue."""
    codes = []
    with open(os.path.join(lang_dir, "en.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("COUNTRY") and not line.startswith("COUNTRYNONE"):
                codes.append(line.split("=", 1)[0][len("COUNTRY"):])
    return codes


class Rows:
    """The uploads of the test and the tables they make."""

    def __init__(self, now):
        self.now = now
        self.rows = []  # (install, country, score, wave, difficulty, time, name, signed)
        day = 86400
        this_week = now - ((now // day + 3) % 7) * day - now % day
        this_month = int(datetime.datetime(*time.gmtime(now)[:2], 1, tzinfo=datetime.timezone.utc).timestamp())
        countries = ["DE", "FR", "IT", "ES", "US", "--"]
        # Enough players for three pages of the world table.
        for i in range(1, 131):
            country = countries[i % len(countries)]
            score = 1000 + (i * 7919) % 900000
            when = this_week + i * 60 if i % 3 == 0 else (this_month + i * 60 if i % 3 == 1 else this_month - day * (i + 40))
            when = min(when, now)
            self.rows.append((i, country, score, 1 + i % 110, i % 2, when, "Pilot%03d" % i, True))
        # The same player again, worse: the table keeps the best row.
        self.rows.append((5, countries[5 % 6], 10, 1, 1, now - 100, "Pilot005", True))
        # Equal scores: the higher wave first, then the earlier game.
        for install, wave, when, name in ((201, 50, now - 500, "TieA"), (202, 60, now - 400, "TieB"),
                                         (203, 60, now - 450, "TieC")):
            self.rows.append((install, "DE", 555555, wave, 0, when, name, True))
        # A name with markup, shown as text.
        self.rows.append((210, "FR", 424242, 42, 1, now - 300, '<i>Bo</i>&"x', True))
        # A game with cheats allowed: never in a table.
        self.rows.append((220, "DE", 999999999, 110, 0, now - 200, "Cheater", False))

    def lines(self):
        out = []
        for install, country, score, wave, difficulty, when, name, signed in self.rows:
            out.append(("" if signed else "unsigned ") + "%d %s %d %d %d %d %s" % (
                install, country, score, wave, difficulty, when, name))
        return "\n".join(out) + "\n"

    def board(self, period="all", country=None, difficulty=None):
        """The table, best first: one entry per install and name, its best row."""
        day = 86400
        week_start = self.now - ((self.now // day + 3) % 7) * day - self.now % day
        month = time.gmtime(self.now)[:2]
        best = {}
        for install, c, score, wave, diff, when, name, signed in self.rows:
            if not signed:
                continue
            if period == "week" and not (week_start <= when < week_start + 7 * day):
                continue
            if period == "month" and time.gmtime(when)[:2] != month:
                continue
            if country and c != country:
                continue
            if difficulty is not None and diff != difficulty:
                continue
            key = (-score, -wave, when, install, name)
            if (install, name) not in best or key < best[(install, name)][0]:
                best[(install, name)] = (key, (install, c, score, wave, diff, when, name))
        return [entry for _, entry in sorted(best.values())]


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAILED: %s%s" % (what, (": " + detail) if detail else ""), flush=True)
        return ok


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(server, data, port):
    command = [server, "--listen", "127.0.0.1:%d" % port, "--data", data, "--rate-limit", "0"]
    if os.geteuid() == 0:
        # The server never serves as root: it takes the account it is given
        # after binding its port.
        command += ["--user", "nobody"]
    log = open(os.path.join(os.path.dirname(data), "server.log"), "wb")
    process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
    base = "http://127.0.0.1:%d" % port
    for _ in range(100):
        try:
            with urllib.request.urlopen(base + "/healthz", timeout=2) as reply:
                if reply.status == 200:
                    return process, base
        except (urllib.error.URLError, ConnectionError):
            pass
        if process.poll() is not None:
            break
        time.sleep(0.1)
    process.kill()
    raise RuntimeError("the server did not answer /healthz; see " + log.name)


def upload(base, record):
    boundary = "----tovmira-browser-test"
    body = (("--%s\r\nContent-Disposition: form-data; name=\"HSTfile\"; filename=\"Tovmira.hst\"\r\n"
             "Content-Type: application/octet-stream\r\n\r\n" % boundary).encode() + record +
            ("\r\n--%s--\r\n" % boundary).encode())
    request = urllib.request.Request(base + "/qzr/highscoreupload.php", data=body, method="POST",
                                     headers={"Content-Type": "multipart/form-data; boundary=" + boundary})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.status


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# Every element that draws text of its own, its colour and the colour of
# what lies behind it (the first ancestor with a background), as [r, g, b].
CONTRAST_SCRIPT = """
function rgb(s) { const m = s.match(/rgba?\\(([^)]+)\\)/); if (!m) return null;
  const p = m[1].split(',').map(Number); return p.length > 3 && p[3] === 0 ? null : p.slice(0, 3); }
const out = [];
for (const e of document.querySelectorAll('body, body *')) {
  let own = false;
  for (const n of e.childNodes) if (n.nodeType === 3 && n.textContent.trim()) own = true;
  if (!own) continue;
  const r = e.getBoundingClientRect();
  if (r.width === 0 || r.height === 0) continue;
  const style = getComputedStyle(e);
  if (style.visibility === 'hidden') continue;
  let back = null;
  for (let a = e; a && !back; a = a.parentElement) back = rgb(getComputedStyle(a).backgroundColor);
  out.push([e.tagName + '.' + e.className, rgb(style.color), back || [255, 255, 255]]);
}
return out;
"""


def luminance(c):
    def channel(v):
        v = v / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


class Pages:
    def __init__(self, driver, base, out, report, texts):
        self.driver = driver
        self.base = base
        self.out = out
        self.report = report
        self.texts = texts

    def open(self, path, name, width, status=200):
        self.driver.set_window_size(width, 800 if width < 600 else 1000)
        self.driver.get(self.base + path)
        d = self.driver
        inner, scroll, client = d.execute_script(
            "return [innerWidth, document.scrollingElement.scrollWidth, document.documentElement.clientWidth]")
        self.report.check("%s at %d: no sideways scroll" % (name, width), scroll <= client and scroll <= inner,
                          "scrollWidth %d, clientWidth %d, innerWidth %d" % (scroll, client, inner))
        errors = [entry for entry in d.get_log("browser") if entry.get("level") == "SEVERE"]
        if status != 200:
            # A page refused on purpose: the browser names its own status.
            own = "status of %d" % status
            errors = [e for e in errors if not (e.get("source") == "network" and own in e.get("message", "") and
                                                path in e.get("message", ""))]
        self.report.check("%s at %d: no console error" % (name, width), not errors, json.dumps(errors)[:400])
        low = []
        for what, colour, back in d.execute_script(CONTRAST_SCRIPT):
            if colour and contrast(colour, back) < 4.5:
                low.append("%s %s on %s: %.2f" % (what, colour, back, contrast(colour, back)))
        self.report.check("%s at %d: contrast 4.5:1" % (name, width), not low, "; ".join(low[:5]))
        # What a player sees first, and the whole page.
        d.save_screenshot(os.path.join(self.out, "%s-%d-top.png" % (name, width)))
        height = d.execute_script("return document.scrollingElement.scrollHeight")
        d.set_window_size(width, min(max(height, 600), 6000))
        d.save_screenshot(os.path.join(self.out, "%s-%d.png" % (name, width)))
        return d

    def focus_walk(self, name, width):
        """The page can be walked with the Tab key, each stop drawn readably."""
        d = self.driver
        body = d.find_element(By.TAG_NAME, "body")
        body.send_keys(Keys.TAB)
        seen = set()
        for _ in range(12):
            active = d.switch_to.active_element
            tag = active.tag_name
            seen.add(tag)
            outline = d.execute_script("const s = getComputedStyle(arguments[0]); return s.outlineStyle;", active)
            if tag in ("a", "select", "input", "button"):
                self.report.check("%s at %d: %s shows its focus" % (name, width, tag), outline != "none")
                break
            active.send_keys(Keys.TAB)
        self.report.check("%s at %d: the keyboard reaches a link or a field" % (name, width),
                          bool(seen & {"a", "select", "input", "button"}))


def tidy_errors(html):
    """What Debian's tidy reports about a page: its errors and its warnings."""
    result = subprocess.run(["tidy", "-q", "-e"], input=html, capture_output=True)
    lines = [line for line in result.stderr.decode("utf-8", "replace").splitlines() if line.strip()]
    errors = result.returncode >= 2 or any(" Error: " in line for line in lines)
    return errors, "\n".join(lines)


def fetch(url, headers=None):
    request = urllib.request.Request(url, headers=dict({"Accept-Language": "en"}, **(headers or {})))
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as e:
        return e.code, e.read()


def fetch_reply(url, headers=None):
    """Status, headers and body, the body as sent (not unzipped)."""
    request = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=10) as reply:
            return reply.status, dict(reply.headers.items()), reply.read()
    except urllib.error.HTTPError as e:
        return e.code, dict(e.headers.items()), e.read()


def check_api(report, base, rows, texts):
    """The JSON API's real answers against its own OpenAPI description."""
    status, description = fetch(base + "/api/v1/openapi.json")
    report.check("api: the description is served", status == 200)
    document = json.loads(description)
    report.check("api: the description is OpenAPI 3", document.get("openapi", "").startswith("3."))
    resolver = jsonschema.RefResolver.from_schema(document)

    def schema_of(path, status_code):
        answer = document["paths"][path]["get"]["responses"][str(status_code)]
        return answer["content"]["application/json"]["schema"]

    def valid(what, value, schema):
        try:
            jsonschema.Draft202012Validator(schema, resolver=resolver,
                                            format_checker=jsonschema.FormatChecker()).validate(value)
            return report.check(what, True)
        except jsonschema.ValidationError as e:
            return report.check(what, False, e.message)

    world = rows.board()
    cases = [("", world), ("?country=DE", rows.board(country="DE")), ("?period=week", rows.board(period="week")),
             ("?period=month&difficulty=0&lang=de", rows.board(period="month", difficulty=0))]
    for query, expected in cases:
        status, body = fetch(base + "/api/v1/scores" + query)
        answer = json.loads(body)
        valid("api: /api/v1/scores%s matches its schema" % query, answer, schema_of("/api/v1/scores", 200))
        report.check("api: /api/v1/scores%s: the total is the table's" % query, answer["total"] == len(expected),
                     "%s != %d" % (answer["total"], len(expected)))
        shown = [(r["rank"], r["name"], r["score"], r["wave"], r["country"], r["difficulty"]) for r in answer["rows"]]
        want = [(i + 1, e[6], e[2], e[3], e[1], e[4]) for i, e in enumerate(expected[:PAGE_ROWS])]
        report.check("api: /api/v1/scores%s: the rows are the table's" % query, shown == want, str(shown[:2]))
    # Paging by the answer's own cursors covers the table once, in order.
    seen, cursor, pages = [], None, 0
    while pages < 10:
        status, body = fetch(base + "/api/v1/scores" + ("?after=" + cursor if cursor else ""))
        answer = json.loads(body)
        seen += [r["name"] for r in answer["rows"]]
        pages += 1
        cursor = answer["next"]
        if cursor is None:
            break
    report.check("api: the next cursors walk the whole table once", seen == [e[6] for e in world], str(len(seen)))
    # A name, whatever its letters' case: that player's entries only.
    status, body = fetch(base + "/api/v1/scores?name=pilot007")
    answer = json.loads(body)
    want = [i + 1 for i, e in enumerate(world) if e[6] == "Pilot007"]
    report.check("api: a name gives that player's entry with its rank",
                 [(r["name"], r["rank"]) for r in answer["rows"]] == [("Pilot007", r) for r in want] and
                 answer["next"] is None, str(answer["rows"])[:200])
    status, body = fetch(base + "/api/v1/scores?period=year")
    report.check("api: a bad parameter is 400", status == 400)
    valid("api: the refusal matches its schema", json.loads(body), schema_of("/api/v1/scores", 400))
    status, body = fetch(base + "/api/v1/countries?lang=fr")
    countries = json.loads(body)
    valid("api: /api/v1/countries matches its schema", countries, schema_of("/api/v1/countries", 200))
    report.check("api: the countries are the game's, named in the language",
                 {"code": "DE", "name": texts["fr"]["COUNTRYDE"]} in countries and len(countries) == 241)


def check_delivery(report, base):
    """304 on a repeat, gzip when asked, and a page with its images within 100 KB."""
    for path in ("/qzr/highscoretable.php?lang=de", "/api/v1/scores?country=DE", "/qzr/onlinehelp.php?lang=fr", "/"):
        status, headers, body = fetch_reply(base + path)
        tag = headers.get("ETag")
        report.check("delivery: %s has an ETag and Last-Modified" % path, bool(tag) and "Last-Modified" in headers)
        status, _, again = fetch_reply(base + path, {"If-None-Match": tag or "x"})
        report.check("delivery: %s again is 304" % path, status == 304 and not again, str(status))
        status, _, _ = fetch_reply(base + path, {"If-Modified-Since": headers.get("Last-Modified", "")})
        report.check("delivery: %s unchanged since is 304" % path, status == 304, str(status))
        status, zipped_headers, zipped = fetch_reply(base + path, {"Accept-Encoding": "gzip"})
        report.check("delivery: %s comes gzipped when asked" % path,
                     zipped_headers.get("Content-Encoding") == "gzip" and gzip.decompress(zipped) == body)
        policy = headers.get("Content-Security-Policy", "")
        if path != "/api/v1/scores?country=DE":
            report.check("delivery: %s keeps the strict policy" % path,
                         policy.startswith("default-src 'none'; style-src 'sha256-") and "script" not in policy, policy)
    for path, images in (("/qzr/highscoretable.php?lang=de", ("/static/logo.png", "/static/icon.png")),
                         ("/qzr/onlinehelp.php?lang=en", ("/static/logo.png", "/static/icon.png",
                                                          "/static/screenshot.jpg"))):
        total = len(fetch_reply(base + path, {"Accept-Encoding": "gzip"})[2])
        total += sum(len(fetch_reply(base + image)[2]) for image in images)
        report.check("delivery: %s with its images is at most 100 KB (%d bytes)" % (path, total), total <= 100 * 1024)


def cell_texts(driver):
    rows = []
    for tr in driver.find_elements(By.CSS_SELECTOR, "table.scores tbody tr"):
        cells = [c.get_attribute("textContent").strip() for c in tr.find_elements(By.CSS_SELECTOR, "td, th")]
        rows.append((cells, "marked" in (tr.get_attribute("class") or "")))
    return rows


def expected_cells(entry, rank, code, texts, countries):
    install, country, score, wave, difficulty, when, name = entry
    t = texts[code]
    separator = t["THOUSANDSEPARATOR"]
    digits = "{:,}".format(score).replace(",", separator)
    system = t["PLANETNAME%d" % (1 + min((wave - 1) // WAVES_PER_SYSTEM, 10))]
    country_name = t["COUNTRYNONE"] if country == "--" else t["COUNTRY" + country]
    date = time.strftime(DATE_FORMS[code], time.gmtime(when))
    return [str(rank), name, digits, "%d \u00b7 %s" % (wave, system), "%s %s" % (country_name, country), date]


def check_table(pages, report, path, name, width, expected, first_rank, code, countries, marked=None):
    d = pages.open(path, name, width)
    shown = cell_texts(d)
    want = [expected_cells(e, first_rank + i, code, pages.texts, countries) for i, e in enumerate(expected)]
    report.check("%s at %d: the rows are the uploaded rows in the table's order" % (name, width),
                 [cells for cells, _ in shown] == want,
                 "shown %s, expected %s" % ([c for c, _ in shown][:3], want[:3]))
    if marked is not None:
        marks = [cells[1] for cells, bMarked in shown if bMarked]
        report.check("%s at %d: the player's row is marked" % (name, width), marks == [marked], str(marks))
    lang = d.find_element(By.TAG_NAME, "html").get_attribute("lang")
    report.check("%s at %d: the page is in its language" % (name, width), lang == code, lang)
    return d


# The narrow table writes each cell's label before it, with the colon the
# page's language writes after a label: French sets it off with a no-break
# space ("Vague : 4"), as the French text does.
LABEL_COLONS = {"fr": "\u00a0: "}


def check_labels(report, driver, code):
    shown = driver.execute_script("""
        return [...document.querySelectorAll('table.scores tbody tr:first-child td[data-label]')].map(td =>
            [td.dataset.label, getComputedStyle(td, '::before').content]);""")
    colon = LABEL_COLONS.get(code, ": ")
    bad = []
    for label, content in shown:
        # The browser gives the content with its attr() filled in, quoted.
        if content != '"%s%s"' % (label, colon):
            bad.append((label, content))
    report.check("table-%s at 360: the labels end in the language's colon %r" % (code, colon),
                 shown and not bad, str(bad or shown))


def link_of(driver, rel):
    links = driver.find_elements(By.CSS_SELECTOR, "a[rel='%s']" % rel)
    return links[0].get_attribute("href") if links else None


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    server, record_maker, lang_dir, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    texts = game_catalogue(lang_dir)
    countries = country_codes(lang_dir)
    report = Report()
    work = tempfile.mkdtemp(prefix="tovmira-browser-")
    os.chmod(work, 0o711)
    data = os.path.join(work, "data")
    os.mkdir(data, 0o700)
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        os.chown(data, nobody.pw_uid, nobody.pw_gid)
    process = None
    driver = None
    try:
        process, base = start_server(server, data, free_port())
        rows = Rows(int(time.time()))
        records = os.path.join(work, "records")
        os.mkdir(records)
        subprocess.run([record_maker, records], input=rows.lines().encode(), check=True, stdout=subprocess.DEVNULL)
        statuses = [upload(base, open(os.path.join(records, f), "rb").read()) for f in sorted(os.listdir(records))]
        report.check("every upload is taken", all(s == 200 for s in statuses), str(statuses))

        driver = browser(os.path.join(work, "profile"))
        pages = Pages(driver, base, out, report, texts)
        world = rows.board()
        table = "/qzr/highscoretable.php"
        for width in WIDTHS:
            # The first page, then forward and back by the page's own links.
            d = check_table(pages, report, table + "?lang=en", "table", width, world[:PAGE_ROWS], 1, "en", countries)
            pages.focus_walk("table", width)
            following = link_of(d, "next")
            report.check("table at %d: a link to the next page" % width, following is not None)
            if following:
                path = following[len(base):]
                d = check_table(pages, report, path, "table-page2", width, world[PAGE_ROWS:2 * PAGE_ROWS],
                                PAGE_ROWS + 1, "en", countries)
                back = link_of(d, "prev")
                report.check("table-page2 at %d: a link back" % width, back is not None)
                if back:
                    check_table(pages, report, back[len(base):], "table-back", width, world[:PAGE_ROWS], 1, "en",
                                countries)
            # A country, a period, a difficulty.
            check_table(pages, report, table + "?lang=en&country=DE", "country-DE", width,
                        rows.board(country="DE")[:PAGE_ROWS], 1, "en", countries)
            check_table(pages, report, table + "?lang=en&period=week", "period-week", width,
                        rows.board(period="week")[:PAGE_ROWS], 1, "en", countries)
            check_table(pages, report, table + "?lang=en&period=month&difficulty=1", "month-veteran", width,
                        rows.board(period="month", difficulty=1)[:PAGE_ROWS], 1, "en", countries)
            # A player's place: the page about their best row, the row marked.
            target = world[100]
            ranked = world.index(target)
            start = max(0, min(ranked - (PAGE_ROWS - 1) // 2, len(world) - PAGE_ROWS))
            check_table(pages, report, table + "?lang=en&around=" + urllib.parse.quote(target[6]), "around",
                        width, world[start:start + PAGE_ROWS], start + 1, "en", countries, marked=target[6])
            # Every language, with the game's own title and numbers.
            for code in LANGUAGES:
                d = check_table(pages, report, table + "?lang=" + code, "table-" + code, width, world[:PAGE_ROWS],
                                1, code, countries)
                report.check("table-%s at %d: the game's title" % (code, width),
                             texts[code][TITLE_KEY] in d.find_element(By.TAG_NAME, "h1").text)
                if width == 360:
                    check_labels(report, d, code)
                d = pages.open("/qzr/onlinehelp.php?lang=" + code, "help-" + code, width)
                report.check("help-%s at %d: the game's help in its language" % (code, width),
                             d.find_element(By.TAG_NAME, "html").get_attribute("lang") == code and
                             texts[code]["STARTGAME"] in d.page_source)
                images = d.execute_script("return [...document.images].map(i => i.complete && i.naturalWidth > 0)")
                report.check("help-%s at %d: its images load" % (code, width), images and all(images), str(images))
            d = pages.open("/?lang=de", "start-de", width)
            report.check("start at %d: it links the tables and the help" % width,
                         bool(d.find_elements(By.CSS_SELECTOR, "a[href*='highscoretable.php']")) and
                         bool(d.find_elements(By.CSS_SELECTOR, "a[href*='onlinehelp.php']")))
            # Empty states say so; a bad parameter is refused with a page.
            d = pages.open(table + "?lang=fr&country=ZZ", "unknown-country", width)
            report.check("unknown-country at %d: no rows, and a notice" % width,
                         not cell_texts(d) and bool(d.find_elements(By.CSS_SELECTOR, ".notice")))
            d = pages.open(table + "?lang=it&period=year", "bad-parameter", width, status=400)
            report.check("bad-parameter at %d: a page that names the parameter" % width, "period" in d.page_source)
        status, _ = fetch(base + table + "?period=year")
        report.check("a bad parameter is answered 400", status == 400, str(status))
        check_api(report, base, rows, texts)
        check_delivery(report, base)
        # Every page in every language is valid HTML to tidy: no error, no warning.
        for code in LANGUAGES:
            for path in ("/", table, table + "?period=week&country=DE", table + "?around=Pilot007",
                         table + "?country=ZZ", table + "?period=year", "/qzr/onlinehelp.php"):
                url = base + path + ("&" if "?" in path else "?") + "lang=" + code
                status, html = fetch(url)
                errors, messages = tidy_errors(html)
                report.check("tidy: %s" % url[len(base):], not errors and not messages, messages[:400])
    except Exception as e:  # one failure, with its reason, instead of a trace
        report.check("the run", False, "%s: %s" % (type(e).__name__, e))
    finally:
        if driver:
            driver.quit()
        if process:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (report.passed, report.failed))
    return 0 if report.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
