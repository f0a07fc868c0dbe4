"""The end-to-end harness: see tests/e2e/README.md."""

import os
import sys

# The private bus is the one that every suite uses: tests/support.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))

from private_bus import Keyring, SessionBus  # noqa: E402  (after the path it needs)
from .display import Window, active_window_id, screenshot, windows
from .fakes import FakeTools
from .file_opens import FileOpens
from .hosts import (FOREIGN_HOST, MAKER_DOMAIN, PANEL_PATH, PANEL_QUERY, PANEL_URL, REFUSED_HOST,
                    SECOND_HOST, SERVICE_HOST, SERVICE_ORIGIN, UNRESOLVED_HOST, UNTRUSTED_HOST)
from .pages import HARNESS_JS, page
from .server import Request, Response, TestServer
from .shell import Shell, ShellFactory, end_other_instances, pid_alive, process_tree

__all__ = ["FOREIGN_HOST", "MAKER_DOMAIN", "PANEL_PATH", "PANEL_QUERY", "PANEL_URL",
           "REFUSED_HOST", "SECOND_HOST", "SERVICE_HOST", "SERVICE_ORIGIN", "UNRESOLVED_HOST",
           "UNTRUSTED_HOST", "FakeTools", "FileOpens", "HARNESS_JS", "Keyring", "Request",
           "Response", "SessionBus", "Shell", "ShellFactory", "TestServer", "Window",
           "active_window_id", "end_other_instances", "page", "pid_alive", "process_tree",
           "screenshot", "windows"]
