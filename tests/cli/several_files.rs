// exit: 2
// outputs: 6
// Several files in one call, each one's output under its `// FILE` line, in
// the given edition; one that cannot be read or lexed does not stop the
// others, and the exit status is the worst of them all.

#[derive(Error)]
pub union Last { a: u8 }
