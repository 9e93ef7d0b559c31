// A client of cargo's jobserver that never waits for a token: the loop that
// asks for one also watches the compilers it started, and must give their
// tokens back as soon as they finish. Cargo names the jobserver in
// CARGO_MAKEFLAGS: on Unix a pair of pipe descriptors it passed down, or
// `fifo:PATH` (make 4.4 and later); on Windows a named semaphore.

pub struct Jobserver(imp::Client);

impl Jobserver {
    // The jobserver that the value `auth` of --jobserver-auth names, if it is
    // one this script can use.
    pub fn open(auth: &str) -> Option<Jobserver> {
        imp::open(auth).map(Jobserver)
    }

    // A token if one is free now, without waiting.
    pub fn try_acquire(&mut self) -> Option<u8> {
        self.0.try_acquire()
    }

    // Gives back a token that try_acquire returned.
    pub fn release(&mut self, token: u8) {
        self.0.release(token)
    }
}

#[cfg(unix)]
mod imp {
    use std::fs::{File, OpenOptions};
    use std::io::{Read, Write};
    use std::os::raw::{c_int, c_short};
    use std::os::unix::fs::{FileTypeExt, OpenOptionsExt};
    use std::os::unix::io::AsRawFd;

    use inherit::inherited;

    pub struct Client {
        read: File,
        // The other descriptor of a pair that cargo passed down; else
        // tokens are written back through `read`.
        write: Option<File>,
        // Whether `read` may block, so that a read must wait for poll to
        // see a token. Another client can take that token first; the read
        // then waits for the next one to be given back, as make's own
        // clients do.
        polled: bool,
    }

    // O_NONBLOCK where this script knows its value: Linux on these
    // architectures. There a pipe that cargo passed down can be opened anew
    // through /proc, as a file of this script's own that it can read without
    // blocking; elsewhere opening /dev/fd/N shares the one open file of every
    // client, whose mode is not this script's to change.
    pub(super) const LINUX_NONBLOCK: Option<i32> = if cfg!(all(
        target_os = "linux",
        any(
            target_arch = "x86",
            target_arch = "x86_64",
            target_arch = "arm",
            target_arch = "aarch64",
            target_arch = "riscv64",
            target_arch = "powerpc64",
            target_arch = "s390x",
            target_arch = "loongarch64"
        )
    )) {
        Some(0o4000)
    } else {
        None
    };

    pub fn open(auth: &str) -> Option<Client> {
        open_with(auth, LINUX_NONBLOCK)
    }

    pub(super) fn open_with(auth: &str, nonblock: Option<i32>) -> Option<Client> {
        if let Some(path) = auth.strip_prefix("fifo:") {
            return reopened(path, nonblock);
        }
        let (read, write) = pair(auth);
        match nonblock {
            Some(_) => reopened(&(String::from("/proc/self/fd/") + read), nonblock),
            None => Some(Client {
                read: inherited(read)?,
                write: Some(inherited(write)?),
                polled: true,
            }),
        }
    }

    // The descriptors of `R,W`, as text.
    fn pair(auth: &str) -> (&str, &str) {
        let bytes = auth.as_bytes();
        let mut comma = 0;
        while comma < bytes.len() && bytes[comma] != b',' {
            comma += 1;
        }
        (&auth[..comma], auth.get(comma + 1..).unwrap_or(""))
    }

    // The fifo at `path` opened anew, read and written through one
    // descriptor of this script's own.
    fn reopened(path: &str, nonblock: Option<i32>) -> Option<Client> {
        // A descriptor that was not passed down may have been reused for
        // something else: only a pipe or fifo is the jobserver.
        if !std::fs::metadata(path).ok()?.file_type().is_fifo() {
            return None;
        }
        let read = OpenOptions::new()
            .read(true)
            .write(true)
            .custom_flags(nonblock.unwrap_or(0))
            .open(path)
            .ok()?;
        Some(Client {
            read,
            write: None,
            polled: nonblock.is_none(),
        })
    }

    impl Client {
        pub fn try_acquire(&mut self) -> Option<u8> {
            if self.polled && !readable(&self.read) {
                return None;
            }
            let mut token = [0];
            match (&self.read).read(&mut token) {
                Ok(1) => Some(token[0]),
                _ => None,
            }
        }

        pub fn release(&mut self, token: u8) {
            // Nothing better can be done if the jobserver is gone.
            let _ = self
                .write
                .as_ref()
                .unwrap_or(&self.read)
                .write_all(&[token]);
        }
    }

    #[repr(C)]
    struct PollFd {
        fd: c_int,
        events: c_short,
        revents: c_short,
    }

    const POLLIN: c_short = 1;

    // nfds_t: unsigned int on Apple's systems, the BSDs, Android (bionic)
    // and QNX, unsigned long on the others.
    #[cfg(any(
        target_vendor = "apple",
        target_os = "freebsd",
        target_os = "dragonfly",
        target_os = "netbsd",
        target_os = "openbsd",
        target_os = "android",
        target_os = "nto"
    ))]
    type NFds = std::os::raw::c_uint;
    #[cfg(not(any(
        target_vendor = "apple",
        target_os = "freebsd",
        target_os = "dragonfly",
        target_os = "netbsd",
        target_os = "openbsd",
        target_os = "android",
        target_os = "nto"
    )))]
    type NFds = std::os::raw::c_ulong;

    extern "C" {
        fn poll(fds: *mut PollFd, nfds: NFds, timeout: c_int) -> c_int;
    }

    fn readable(file: &File) -> bool {
        let mut fd = PollFd {
            fd: file.as_raw_fd(),
            events: POLLIN,
            revents: 0,
        };
        // SAFETY: one valid record, and no waiting.
        unsafe { poll(&mut fd, 1, 0) == 1 && fd.revents & POLLIN != 0 }
    }

    // A descriptor of this script's own for the open pipe that a descriptor
    // passed down is, if it is one. Linux reopens the pipe instead, and where
    // it cannot (O_NONBLOCK's value unknown) goes without the jobserver
    // rather than compile this for it.
    #[cfg(any(test, not(target_os = "linux")))]
    mod inherit {
        use std::fs::File;
        use std::mem::ManuallyDrop;
        use std::os::raw::c_int;
        use std::os::unix::fs::FileTypeExt;
        use std::os::unix::io::FromRawFd;

        extern "C" {
            fn fcntl(fd: c_int, cmd: c_int, ...) -> c_int;
        }

        pub fn inherited(fd: &str) -> Option<File> {
            const F_GETFD: c_int = 1;
            let fd = c_int::try_from(fd.parse::<usize>().ok()?).ok()?;
            // SAFETY: a query of the descriptor's flags, whatever it is.
            if unsafe { fcntl(fd, F_GETFD) } == -1 {
                return None;
            }
            // SAFETY: `fd` is open, and is never closed through this handle.
            let shared = ManuallyDrop::new(unsafe { File::from_raw_fd(fd) });
            let file = shared.try_clone().ok()?;
            if file.metadata().ok()?.file_type().is_fifo() {
                Some(file)
            } else {
                None
            }
        }
    }

    #[cfg(all(target_os = "linux", not(test)))]
    mod inherit {
        pub fn inherited(_fd: &str) -> Option<std::fs::File> {
            None
        }
    }
}

#[cfg(windows)]
mod imp {
    use std::ffi::{c_void, CString};
    use std::os::raw::c_char;
    use std::ptr;

    type Handle = *mut c_void;

    const SYNCHRONIZE: u32 = 0x0010_0000;
    const SEMAPHORE_MODIFY_STATE: u32 = 0x0002;
    const WAIT_OBJECT_0: u32 = 0;

    #[link(name = "kernel32")]
    extern "system" {
        fn OpenSemaphoreA(access: u32, inherit: i32, name: *const c_char) -> Handle;
        fn WaitForSingleObject(handle: Handle, millis: u32) -> u32;
        fn ReleaseSemaphore(handle: Handle, count: i32, previous: *mut i32) -> i32;
        fn CloseHandle(handle: Handle) -> i32;
    }

    // Cargo's semaphore, whose count is the free tokens; a token is no byte
    // here, and each one given back is the same.
    pub struct Client(Handle);

    pub fn open(auth: &str) -> Option<Client> {
        let name = CString::new(auth).ok()?;
        // SAFETY: `name` is a NUL-terminated string that outlives the call.
        let handle =
            unsafe { OpenSemaphoreA(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, 0, name.as_ptr()) };
        if handle.is_null() {
            None
        } else {
            Some(Client(handle))
        }
    }

    impl Client {
        pub fn try_acquire(&mut self) -> Option<u8> {
            // SAFETY: the handle is open until the client is dropped.
            if unsafe { WaitForSingleObject(self.0, 0) } == WAIT_OBJECT_0 {
                Some(b'+')
            } else {
                None
            }
        }

        pub fn release(&mut self, _token: u8) {
            // SAFETY: as above; the previous count is not asked for.
            unsafe { ReleaseSemaphore(self.0, 1, ptr::null_mut()) };
        }
    }

    impl Drop for Client {
        fn drop(&mut self) {
            // SAFETY: the handle is open, and closed only here.
            unsafe { CloseHandle(self.0) };
        }
    }
}

#[cfg(not(any(unix, windows)))]
mod imp {
    pub struct Client;

    pub fn open(_auth: &str) -> Option<Client> {
        None
    }

    impl Client {
        pub fn try_acquire(&mut self) -> Option<u8> {
            None
        }

        pub fn release(&mut self, _token: u8) {}
    }
}

// Each way a Unix client opens the jobserver, the one of other systems
// included: it takes every free token without waiting, no more, and gives
// each back.
#[cfg(all(test, unix))]
mod tests {
    use std::fs::{self, File};
    use std::io::{Read, Write};
    use std::os::unix::io::AsRawFd;
    use std::process::Command;

    use super::imp::{open_with, LINUX_NONBLOCK};

    const TOKENS: &[u8] = b"+-*";

    #[test]
    fn every_form_takes_and_gives_back_each_free_token() {
        let dir = std::env::temp_dir().join(format!("zorvex-jobserver-{}", std::process::id()));
        fs::create_dir_all(&dir).unwrap();
        let fifo = dir.join("fifo");
        let _ = fs::remove_file(&fifo);
        assert!(Command::new("mkfifo")
            .arg(&fifo)
            .status()
            .unwrap()
            .success());
        let fifo_auth = format!("fifo:{}", fifo.display());
        let (reader, writer) = std::io::pipe().unwrap();
        let pipe_auth = format!("{},{}", reader.as_raw_fd(), writer.as_raw_fd());
        // Holds the fifo open between clients, so that its tokens stay.
        let mut fifo_keeper = fs::OpenOptions::new()
            .read(true)
            .write(true)
            .open(&fifo)
            .unwrap();
        let linux = LINUX_NONBLOCK;
        let cases = [
            (&fifo_auth, None),
            (&fifo_auth, linux),
            (&pipe_auth, None),
            (&pipe_auth, linux),
        ];
        for (auth, nonblock) in cases {
            let case = format!("{auth} with O_NONBLOCK {nonblock:?}");
            if auth == &fifo_auth {
                fifo_keeper.write_all(TOKENS).unwrap();
            } else {
                (&writer).write_all(TOKENS).unwrap();
            }
            let mut client = open_with(auth, nonblock).expect(&case);
            let mut taken = Vec::new();
            while let Some(token) = client.try_acquire() {
                taken.push(token);
                assert!(
                    taken.len() <= TOKENS.len(),
                    "{case}: more tokens than were free"
                );
            }
            assert_eq!(taken, TOKENS, "{case}");
            for token in taken {
                client.release(token);
            }
            let mut again = Vec::new();
            while let Some(token) = client.try_acquire() {
                again.push(token);
            }
            assert_eq!(again.len(), TOKENS.len(), "{case}: tokens given back");
        }

        let file = File::create(dir.join("plain")).unwrap();
        let not_pipes = [
            format!("{},{}", file.as_raw_fd(), file.as_raw_fd()),
            String::from("987654,987655"),
            format!("fifo:{}", dir.join("plain").display()),
            format!("fifo:{}", dir.join("missing").display()),
            String::from("x,y"),
        ];
        for auth in &not_pipes {
            for nonblock in [None, linux] {
                assert!(
                    open_with(auth, nonblock).is_none(),
                    "{auth} with O_NONBLOCK {nonblock:?}"
                );
            }
        }
        let mut rest = Vec::new();
        drop(writer);
        (&reader).read_to_end(&mut rest).unwrap();
        fs::remove_dir_all(&dir).unwrap();
    }
}

// Cargo's semaphore as a client opens it by name: every free token taken
// without waiting, no more, and each one given back.
#[cfg(all(test, windows))]
mod tests {
    use std::ffi::{c_void, CString};
    use std::os::raw::c_char;
    use std::ptr;

    use super::Jobserver;

    #[link(name = "kernel32")]
    extern "system" {
        fn CreateSemaphoreA(
            attributes: *mut c_void,
            initial: i32,
            maximum: i32,
            name: *const c_char,
        ) -> *mut c_void;
    }

    #[test]
    fn takes_and_gives_back_each_free_token() {
        let name = format!("zorvex-jobserver-{}", std::process::id());
        let c_name = CString::new(name.as_str()).unwrap();
        let semaphore = unsafe { CreateSemaphoreA(ptr::null_mut(), 3, 3, c_name.as_ptr()) };
        assert!(!semaphore.is_null());
        let mut client = Jobserver::open(&name).expect("the semaphore opens");
        for round in 0..2 {
            let mut taken = Vec::new();
            while let Some(token) = client.try_acquire() {
                taken.push(token);
                assert!(
                    taken.len() <= 3,
                    "round {}: more tokens than were free",
                    round
                );
            }
            assert_eq!(taken.len(), 3, "round {}", round);
            for token in taken {
                client.release(token);
            }
        }
        assert!(Jobserver::open("zorvex-no-such-semaphore").is_none());
    }
}
