// A page script that does not load: the page never reports ready.
this is not a script {
