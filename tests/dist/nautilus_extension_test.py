#!/usr/bin/env python3
"""The Nautilus extension, loaded as python3-nautilus loads it but over a stand-in
gi.repository.Nautilus (this machine needs no Nautilus): which items a selection
gets and the window's command line each item runs, in which language its labels
come, then one real start of a stand-in zeltacrypt to show the selection
arrives as its arguments.

Usage: nautilus_extension_test.py build/dist/file-manager/nautilus/zeltacrypt.py
  (the build merges the translations into dist/file-manager/nautilus/zeltacrypt.py.in)
"""
import importlib.machinery
import os
import py_compile
import stat
import sys
import tempfile
import time
import types
import unittest

EXTENSION = None  # set from the command line

ENCRYPT = "Encrypt with Zelta Crypt…"
DECRYPT = "Decrypt with Zelta Crypt…"


class StubMenuItem:
    def __init__(self, name, label, tip):
        self.name, self.label, self.tip = name, label, tip
        self.handlers = []

    def connect(self, signal, handler, *data):
        assert signal == "activate", signal
        self.handlers.append((handler, data))

    def activate(self):
        for handler, data in self.handlers:
            handler(self, *data)


class StubLocation:
    def __init__(self, path):
        self.path = path

    def get_path(self):
        return self.path


class StubFileInfo:
    """A selected item as Nautilus describes it."""

    def __init__(self, path, directory=False, scheme="file"):
        self.path, self.directory, self.scheme = path, directory, scheme

    def get_uri_scheme(self):
        return self.scheme

    def get_location(self):
        return StubLocation(self.path if self.scheme == "file" else None)

    def is_directory(self):
        return self.directory


def load_extension(path):
    """Imports the extension with stand-ins for gi and gi.repository."""
    gi = types.ModuleType("gi")
    gi.required = []
    gi.require_version = lambda name, version: gi.required.append((name, version))
    repository = types.ModuleType("gi.repository")
    repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
    repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}), MenuItem=StubMenuItem)
    gi.repository = repository
    sys.modules["gi"], sys.modules["gi.repository"] = gi, repository
    sys.dont_write_bytecode = True
    loader = importlib.machinery.SourceFileLoader("zeltacrypt_nautilus", path)
    module = types.ModuleType(loader.name)
    module.__file__ = path
    loader.exec_module(module)
    return module, gi


class NautilusExtensionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.module, cls.gi = load_extension(EXTENSION)

    def items_for(self, selection, with_window=False):
        provider = self.module.ZeltaCryptMenuProvider()
        # Nautilus 4.0 passes the selection alone, 3.0 the window first.
        return provider.get_file_items(object(), selection) if with_window else provider.get_file_items(selection)

    def commands_of(self, items):
        """What each item runs when chosen, by its label."""
        started = []
        original = self.module.launch
        self.module.launch = started.append
        try:
            commands = {}
            for item in items:
                item.activate()
                commands[item.label] = started.pop()
            return commands
        finally:
            self.module.launch = original

    def test_compiles(self):
        with tempfile.TemporaryDirectory() as folder:
            py_compile.compile(EXTENSION, cfile=os.path.join(folder, "x.pyc"), doraise=True)

    def test_asks_for_the_nautilus_interface(self):
        self.assertEqual(self.gi.required[0], ("Nautilus", "4.0"))

    def test_items_and_commands_for_a_selection(self):
        report = StubFileInfo("/home/ann/report 2026.pdf")
        old = StubFileInfo("/home/ann/old.pdf.enc")
        photos = StubFileInfo("/home/ann/Photos", directory=True)
        remote = StubFileInfo(None, scheme="sftp")
        rows = [
            ("a file", [report], {
                ENCRYPT: ["zeltacrypt", "--encrypt", report.path],
                DECRYPT: ["zeltacrypt", "--decrypt", report.path]}),
            ("a folder: encrypt only", [photos], {
                ENCRYPT: ["zeltacrypt", "--encrypt", photos.path]}),
            ("several files, in the order selected", [old, report], {
                ENCRYPT: ["zeltacrypt", "--encrypt", old.path, report.path],
                DECRYPT: ["zeltacrypt", "--decrypt", old.path, report.path]}),
            ("files and a folder: encrypt only", [report, photos, old], {
                ENCRYPT: ["zeltacrypt", "--encrypt", report.path, photos.path, old.path]}),
            ("an item not on a local disk: nothing", [report, remote], {}),
            ("nothing selected: nothing", [], {}),
        ]
        for name, selection, expected in rows:
            for with_window in (False, True):
                with self.subTest(name, with_window=with_window):
                    items = self.items_for(selection, with_window)
                    self.assertEqual(len({item.name for item in items}), len(items))
                    self.assertTrue(all(item.tip for item in items))
                    self.assertEqual(self.commands_of(items), expected)

    def test_labels_follow_the_language_asked_for(self):
        """As gettext chooses: LANGUAGE unless the locale is C, then LC_ALL, LC_MESSAGES, LANG."""
        report = StubFileInfo("/home/ann/report 2026.pdf")
        german = self.module.TRANSLATIONS["de"][ENCRYPT]
        rows = [
            ("German locale", {"LANG": "de_DE.UTF-8"}, german),
            ("Austrian German: German", {"LC_MESSAGES": "de_AT.UTF-8"}, german),
            ("LANGUAGE first", {"LANG": "fr_FR.UTF-8", "LANGUAGE": "de:fr"}, german),
            ("LC_ALL above LANG", {"LANG": "de_DE.UTF-8", "LC_ALL": "C"}, ENCRYPT),
            ("C locale: LANGUAGE ignored", {"LANG": "C", "LANGUAGE": "de"}, ENCRYPT),
            ("English first", {"LANG": "de_DE.UTF-8", "LANGUAGE": "en:de"}, ENCRYPT),
            ("a language without the label: English", {"LANG": "xx_XX.UTF-8"}, ENCRYPT),
        ]
        names = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
        saved = {name: os.environ.pop(name, None) for name in names}
        try:
            for name, variables, expected in rows:
                with self.subTest(name):
                    for variable in names:
                        os.environ.pop(variable, None)
                    os.environ.update(variables)
                    labels = [item.label for item in self.items_for([report])]
                    self.assertEqual(labels[0], expected)
        finally:
            for name, value in saved.items():
                os.environ.pop(name, None)
                if value is not None:
                    os.environ[name] = value

    def test_the_window_receives_the_selection(self):
        """A real start, of a stand-in zeltacrypt first on PATH that writes down its arguments."""
        with tempfile.TemporaryDirectory() as folder:
            record = os.path.join(folder, "arguments")
            program = os.path.join(folder, "zeltacrypt")
            with open(program, "w") as f:
                f.write('#!/bin/sh\nprintf "%%s\\0" "$@" > "%s.part" && mv "%s.part" "%s"\n' % (record, record, record))
            os.chmod(program, stat.S_IRWXU)
            names = ["it's \"quoted\" $HOME.txt", "two  spaces", "new\nline", "-starts with a dash"]
            selection = [StubFileInfo(os.path.join(folder, name)) for name in names]
            path = os.environ["PATH"]
            os.environ["PATH"] = folder + os.pathsep + path
            try:
                [encrypt] = [item for item in self.items_for(selection) if item.label == ENCRYPT]
                encrypt.activate()
            finally:
                os.environ["PATH"] = path
            for _ in range(100):
                if os.path.exists(record):
                    break
                time.sleep(0.05)
            with open(record, "rb") as f:
                received = f.read().decode().split("\0")[:-1]
            self.assertEqual(received, ["--encrypt"] + [os.path.join(folder, name) for name in names])


if __name__ == "__main__":
    EXTENSION = sys.argv.pop(1)
    unittest.main()
