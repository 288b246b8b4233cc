<Net> top..clk
<Net> top.cpu.
<Net> .
<Net>
<NetD> top.cpu.fetch.pc[31:0].extra
<Comment> ÿ
