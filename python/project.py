"""Build configuration of the ZelCompletion Python module.

The library's headers and shared library are found below the prefix given by
the ZELCOMPLETION_PREFIX environment variable (an install prefix of the
library, as "cmake --install" fills it), or in the system's default folders
when the variable is not set. The module gets a run path to the prefix's
library folder unless ZELCOMPLETION_NO_RPATH is 1.
"""

import os

from pyqtbuild import PyQtBindings, PyQtProject


class ZelCompletionProject(PyQtProject):
    """The project: only sets the bindings class."""

    def __init__(self):
        super().__init__()
        self.bindings_factory = ZelCompletionBindings

    def apply_nonuser_defaults(self, tool):
        # The .sip files of Qt's modules come with PyQt6 (pyqt6-dev on Debian).
        import PyQt6
        bindings = os.path.join(os.path.dirname(PyQt6.__file__), 'bindings')
        super().apply_nonuser_defaults(tool)
        if self.sip_include_dirs is None:
            self.sip_include_dirs = []
        if os.path.isdir(bindings) and bindings not in self.sip_include_dirs:
            self.sip_include_dirs.append(bindings)


class ZelCompletionBindings(PyQtBindings):
    """The bindings of the ZelCompletion module."""

    def apply_user_defaults(self, tool):
        prefix = os.environ.get('ZELCOMPLETION_PREFIX', '')
        if prefix:
            prefix = os.path.abspath(prefix)
            include = os.path.join(prefix, 'include', 'ZelCompletion6')
            libdirs = [d for d in (os.path.join(prefix, 'lib'),
                                   os.path.join(prefix, 'lib64'))
                       if os.path.isdir(d)]
            multiarch = [os.path.join(prefix, 'lib', d)
                         for d in os.listdir(os.path.join(prefix, 'lib'))
                         if os.path.isfile(os.path.join(prefix, 'lib', d, 'libZelCompletion6.so'))] \
                if os.path.isdir(os.path.join(prefix, 'lib')) else []
            libdirs = multiarch + libdirs
            self.include_dirs.append(include)
            self.library_dirs.extend(libdirs)
            # A library outside the loader's folders is found through the
            # module's run path. ZELCOMPLETION_NO_RPATH=1 leaves it out, for
            # a module whose library will be installed in the system's
            # library folder, as the Debian package builds it against the
            # staged installation.
            if os.environ.get('ZELCOMPLETION_NO_RPATH', '') != '1':
                for libdir in libdirs:
                    self.builder_settings.append('QMAKE_RPATHDIR += ' + libdir)
        else:
            for base in ('/usr/local/include', '/usr/include'):
                include = os.path.join(base, 'ZelCompletion6')
                if os.path.isdir(include):
                    self.include_dirs.append(include)
                    break
        super().apply_user_defaults(tool)
