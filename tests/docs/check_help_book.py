#!/usr/bin/python3
"""The help book holds together and keeps up with the tools it describes.

    check_help_book.py HELP_DIR [--kvctl KVCTL] [--kvsim KVSIM] [--stubs KVCAM_PYI]

Book: every page is listed in the project file (.hhp) and in the contents
(.hhc); every contents and index entry, and every link between pages, leads to
a page that exists and to an anchor on it; a page's contents entry carries the
page's title. Tools: the kvctl page names every command and option of
`kvctl --help`, the kvsim page every option and model of `kvsim --help`, and
the Python page every function and method of kvcam.pyi.
"""

import argparse
import ast
import re
import subprocess
import sys
from html.parser import HTMLParser
from pathlib import Path


class Page(HTMLParser):
    def __init__(self, text):
        super().__init__()
        self.anchors, self.links, self.title, self.objects, self._in_title = set(), [], "", [], False
        self._params = None
        self._text = text
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "a" and "name" in a:
            self.anchors.add(a["name"])
        if "id" in a:
            self.anchors.add(a["id"])
        if tag == "a" and "href" in a:
            self.links.append(a["href"])
        if tag == "title":
            self._in_title = True
        if tag == "object":
            self._params = {}
        if tag == "param" and self._params is not None:
            self._params[a.get("name")] = a.get("value")

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        if tag == "object" and self._params is not None:
            self.objects.append(self._params)
            self._params = None

    def handle_data(self, data):
        if self._in_title:
            self.title += data

    def text(self):
        return self._text


def check_book(folder, problems):
    project = (folder / "kvremote.hhp").read_text()
    listed = re.search(r"\[FILES\]\n(.*)", project, re.S).group(1).split()
    pages = {p.name: Page(p.read_text()) for p in sorted(folder.glob("*.html"))}
    for name in sorted(set(pages) - set(listed)):
        problems.append(f"{name} is not listed under [FILES] of kvremote.hhp")
    for name in sorted(set(listed) - set(pages)):
        problems.append(f"kvremote.hhp lists {name}, which does not exist")
    for key in ("Contents file", "Index file", "Default topic"):
        value = re.search(rf"^{key}=(.*)$", project, re.M)
        if not value or not (folder / value.group(1).strip()).exists():
            problems.append(f"kvremote.hhp: {key} names no file of the book")

    def leads(where, target, base):
        if re.match(r"^[a-z]+:", target):
            return
        file, _, anchor = target.partition("#")
        file = file or base
        if file not in pages:
            problems.append(f"{where}: {target} leads to no page")
        elif anchor and anchor not in pages[file].anchors:
            problems.append(f"{where}: {target} leads to no anchor on {file}")

    contents = Page((folder / "kvremote.hhc").read_text())
    in_contents = set()
    for entry in contents.objects:
        local = entry.get("Local", "")
        leads(f"kvremote.hhc \"{entry.get('Name')}\"", local, "")
        page = local.partition("#")[0]
        in_contents.add(page)
        if "#" not in local and page in pages and pages[page].title.strip() != entry.get("Name"):
            problems.append(f"kvremote.hhc names {page} \"{entry.get('Name')}\", its title is "
                            f"\"{pages[page].title.strip()}\"")
    for name in sorted(set(pages) - in_contents):
        problems.append(f"{name} is missing from the contents (kvremote.hhc)")
    for entry in Page((folder / "kvremote.hhk").read_text()).objects:
        leads(f"kvremote.hhk \"{entry.get('Name')}\"", entry.get("Local", ""), "")
    for name, page in pages.items():
        for link in page.links:
            leads(name, link, name)
    return pages


def usage_text(program):
    run = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise SystemExit(f"{program} --help ended with {run.returncode}")
    return run.stdout


def check_kvctl(kvctl, page, problems):
    usage = usage_text(kvctl)
    commands = usage.split("commands:", 1)[1].splitlines()
    for line in commands:
        words = re.match(r"^ +((?:[a-z][a-z-]*)(?: [a-z][a-z-]*)*)", line)
        if words and words.group(1) not in page:
            problems.append(f"the kvctl page lacks the command \"{words.group(1)}\"")
    for option in sorted(set(re.findall(r"--[a-z][a-z-]*", usage))):
        if option not in page:
            problems.append(f"the kvctl page lacks the option {option}")


def check_kvsim(kvsim, page, problems):
    usage = usage_text(kvsim)
    for option in sorted(set(re.findall(r"--[a-z][a-z-]*", usage)) - {"--help"}):
        if option not in page:
            problems.append(f"the kvsim page lacks the option {option}")
    for model in re.findall(r"^ +\d+ +(\S+)$", usage, re.M):
        if model not in page:
            problems.append(f"the kvsim page lacks the model {model}")


def check_python(stubs, page, problems):
    tree = ast.parse(Path(stubs).read_text())
    names = []
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.append(node.name)
        if isinstance(node, ast.ClassDef):
            names += [m.name for m in node.body if isinstance(m, ast.FunctionDef) and not m.name.startswith("_")]
    for name in names:
        if not re.search(rf"\b{re.escape(name)}\b", page):
            problems.append(f"the Python page lacks {name}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", type=Path)
    parser.add_argument("--kvctl")
    parser.add_argument("--kvsim")
    parser.add_argument("--stubs")
    args = parser.parse_args()
    problems = []
    pages = check_book(args.folder, problems)

    def page_titled(title):
        for page in pages.values():
            if page.title.strip() == title:
                return page.text()
        problems.append(f"no page is titled \"{title}\"")
        return ""

    if args.kvctl:
        check_kvctl(args.kvctl, page_titled("kvctl"), problems)
    if args.kvsim:
        check_kvsim(args.kvsim, page_titled("kvsim"), problems)
    if args.stubs:
        check_python(args.stubs, page_titled("The Python module kvcam"), problems)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
