"""The Python package's tests run on the built module: RECIO_BUILD names the
build tree (its python/ folder is put first on the path), which also holds
layoutcsv, csvlayout and rungen."""

import os
import pathlib
import subprocess
import sys

import pytest

BUILD = pathlib.Path(os.environ.get(
    "RECIO_BUILD", pathlib.Path(__file__).resolve().parents[2] / "build" / "release"))
sys.path.insert(0, str(BUILD / "python"))


def program(name):
    return str(BUILD / name / name)


def run_program(name, *args, input=None, cwd=None):
    return subprocess.run([program(name), *map(str, args)], input=input, capture_output=True,
                          cwd=cwd)


@pytest.fixture(scope="session")
def model_run(tmp_path_factory):
    """A generated 3-reach run of one month: the model's own files."""
    folder = tmp_path_factory.mktemp("run")
    subprocess.run([str(BUILD / "tools" / "rungen"), "--dir", folder,
                    "--reaches", "3", "--months", "1"], check=True, capture_output=True)
    return folder
